#pragma once
// The base of the log repositories: both operations left to the store.

#include "sdk/inprocess/log/ILogRepository.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::AbsObject {

template <class T>
class AbsLogRepository : public Core::Log::ILogRepository<T> {};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::AbsObject
