/*
 * Holds the bound factories by class name, with a counter that ServiceDefiner compares to see
 * whether its rows need another read.
 */
#include "sdk/core/registry/ServiceCatalogue.h"

#include <map>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svmgr {

namespace {

// Local static, so a Bind during another file's static initialization finds the map constructed.
// std::less<> lets Find search by string_view without building a string.
std::map<std::string, ServiceFactory, std::less<>>& Classes() {
    static std::map<std::string, ServiceFactory, std::less<>> s_Classes;
    return s_Classes;
}

uint64_t s_Generation = 0;

} // namespace

void ServiceCatalogue::Bind(std::string_view className, ServiceFactory factory) {
    Classes()[std::string(className)] = std::move(factory);
    ++s_Generation;
}

ServiceFactory ServiceCatalogue::Find(std::string_view className) {
    auto found = Classes().find(className);
    return found != Classes().end() ? found->second : ServiceFactory();
}

uint64_t ServiceCatalogue::Generation() { return s_Generation; }

void ServiceCatalogue::ResetForTests() {
    Classes().clear();
    ++s_Generation;
}

} // namespace Quillon::BrennSDK::Native::Server::Svmgr
