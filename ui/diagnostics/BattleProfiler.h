#pragma once
// BattleProfiler: the battle recorder of development builds. Its recording
// operations do nothing; AddSaveTask drops its task, since no saver runs
// and nothing reads the files. Any thread.

#include <mutex>
#include <string>

namespace KilnEngine {

class BattleProfiler {
public:
    struct SaveTask {
        std::string path;
        std::string code;
    };

    static constexpr int _MAX_SAVE_DAYS = 5;
    static std::string SavePath;
    static std::string _JudgePath;

    static void Init();
    static void CreateBattle(const std::string& battleId, const std::string& bluePlayerId,
                             const std::string& bluePlayerName, const std::string& redPlayerName,
                             const std::string& matchType, const std::string& code);
    static void CreateShootLog(const std::string& battleId, const std::string& roundIdx, const std::string& code);
    static void CreatePrepareShootLog(const std::string& battleId, const std::string& roundIdx, const std::string& code);
    static void CreateTurnStartLog(const std::string& battleId, const std::string& roundIdx, const std::string& code,
                                   bool isEncore);
    static void CreateTurnEndLog(const std::string& battleId, const std::string& roundIdx, const std::string& code);
    static void AddUnit(const std::string& battleId, const std::string& unitId, const std::string& unitCode);
    static void AddSaveTask(const std::string& path, const std::string& code);

private:
    static std::mutex _lockObj;
};

} // namespace KilnEngine
