/*
 * Provides the battle recorder's entry points without any recording behind them: Init, AddUnit and
 * the Create calls have empty bodies and ignore their arguments. AddSaveTask takes the lock,
 * builds a task and lets it go on return. The two paths start empty, and none of these functions
 * reads them.
 */
#include "ui/diagnostics/BattleProfiler.h"

namespace KilnEngine {

std::string BattleProfiler::SavePath;
std::string BattleProfiler::_JudgePath;
std::mutex BattleProfiler::_lockObj;

void BattleProfiler::Init() {}
void BattleProfiler::CreateBattle(const std::string&, const std::string&, const std::string&, const std::string&,
                                  const std::string&, const std::string&) {}
void BattleProfiler::CreateShootLog(const std::string&, const std::string&, const std::string&) {}
void BattleProfiler::CreatePrepareShootLog(const std::string&, const std::string&, const std::string&) {}
void BattleProfiler::CreateTurnStartLog(const std::string&, const std::string&, const std::string&, bool) {}
void BattleProfiler::CreateTurnEndLog(const std::string&, const std::string&, const std::string&) {}
void BattleProfiler::AddUnit(const std::string&, const std::string&, const std::string&) {}

void BattleProfiler::AddSaveTask(const std::string& path, const std::string& code) {
    // There is no queue to append to: the task is dropped under the queue's lock.
    std::lock_guard<std::mutex> hold(_lockObj);
    // Declared after the guard, so it is destroyed before the lock is released.
    SaveTask dropped{path, code};
    (void)dropped;
}

} // namespace KilnEngine
