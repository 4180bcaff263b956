/*
 * Runs the client with the command-line arguments, and turns SIGINT and SIGTERM into a request to
 * stop.
 */
#include "app/ClientMain.h"

#include <csignal>
#include <iostream>

namespace {
extern "C" void OnStopSignal(int) { App::RequestClientStop(); }
} // namespace

int main(int argc, char** argv) {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    std::vector<std::string> args(argv + 1, argv + argc);
    return App::RunClient(args, std::cout, std::cerr);
}
