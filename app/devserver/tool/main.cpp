// kiln-devserver: the development content server (app/devserver/DevServerTool.h).

#include "app/devserver/DevServerTool.h"

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include <pthread.h>

int main(int argc, char** argv) {
    // The stop signals are blocked before any thread starts, so every thread
    // inherits the mask and only the sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return App::DevServer::DevServerTool::Run(args, std::cout, std::cerr, [&stopSignals] {
        int received = 0;
        sigwait(&stopSignals, &received);
    });
}
