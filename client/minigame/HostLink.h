#pragma once
// Sdk::HostLink: a host facade's road to its mini-game host. Without a host
// (the Android build) every Ask gives the operation's default and nothing
// reaches a host. With one, each operation asks the host by its own name:
//
//   std::string query = link.Ask<std::string>("GetLaunchQueryInfo", {}, "{}");
//   link.AskLater("OpenPage", {path}, resultCallback);  // System::Action<bool>
//   link.Tell("TriggerGC", {});
//
// - A missing or ill-typed answer gives the default; each operation logs
//   that once per installed host (a per-frame call does not flood the log).
//   An answer after the first is dropped, and logged once too.
// - AskLater's answer is the callback's argument when it takes one, else a
//   list of its arguments in order (none: any answer will do). The
//   callback runs once, on the main thread (an answer from another thread
//   is handed over through DelegateManager), and never without a good answer.
// - A callback that throws is logged; the caller sees nothing of it.
//
// Main thread only.

#include "client/minigame/HostAnswer.h"

#include "platform/minigame/IMiniGameHost.h"

#include "kiln/base/Delegate.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Sdk {

using KilnEngine::MiniGame::IMiniGameHost;

class HostLink {
public:
    using EventHandler = IMiniGameHost::EventHandler;

    explicit HostLink(std::string facade) : m_Facade(std::move(facade)) {}

    // Replaces the host (null: none); the new host's events go to `events`.
    void Set(std::shared_ptr<IMiniGameHost> host, EventHandler events);
    const std::shared_ptr<IMiniGameHost>& Host() const noexcept { return m_Host; }
    bool HasHost() const noexcept { return m_Host != nullptr; }

    template <class T>
    T Ask(const char* operation, const HostArgs& args, T fallback) {
        if (!m_Host) return fallback;
        const std::optional<HostValue> answer = m_Host->Call(operation, args);
        if (!answer) {
            NoAnswer(operation);
            return fallback;
        }
        std::optional<T> typed = HostAnswer<T>::Read(*answer);
        if (!typed) {
            IllTyped(operation, *answer);
            return fallback;
        }
        return std::move(*typed);
    }

    // An answer read as the list (A...); nullopt, logged, when it is not one.
    template <class... A>
    std::optional<std::tuple<A...>> AskList(const char* operation, const HostArgs& args) {
        if (!m_Host) return std::nullopt;
        const std::optional<HostValue> answer = m_Host->Call(operation, args);
        if (!answer) {
            NoAnswer(operation);
            return std::nullopt;
        }
        std::optional<std::tuple<A...>> values = ReadList<A...>(*answer);
        if (!values) IllTyped(operation, *answer);
        return values;
    }

    // The host does it; its answer does not matter.
    void Tell(const char* operation, const HostArgs& args) {
        if (m_Host) (void)m_Host->Call(operation, args);
    }

    // Asks without a host answer in hand yet; `done` gets the answer read as
    // its arguments. Nothing without a host.
    template <class... A>
    void AskThen(const char* operation, const HostArgs& args, std::type_identity_t<std::function<void(A...)>> done) {
        if (!m_Host) return;
        auto answered = std::make_shared<bool>(false);
        std::string name = operation;
        m_Host->CallAsync(name, args,
                          [this, answered, name, done = std::move(done)](const HostValue& answer) {
                              OnMainThread([this, answered, name, done, answer] {
                                  if (*answered) {
                                      Twice(name);
                                      return;
                                  }
                                  *answered = true;
                                  std::optional<std::tuple<A...>> values = ReadList<A...>(answer);
                                  if (!values) {
                                      IllTyped(name, answer);
                                      return;
                                  }
                                  if (done) std::apply(done, std::move(*values));
                              });
                          });
    }

    // AskThen for a script's callback (a null one: the host is asked all the same).
    template <class... A>
    void AskLater(const char* operation, const HostArgs& args, System::Action<A...> callback) {
        AskThen<A...>(operation, args, [callback](A... values) { Raise(callback, std::move(values)...); });
    }

    // Calls a script's callback when set; a throw is logged.
    template <class... A>
    static void Raise(const System::Action<A...>& callback, std::type_identity_t<A>... values) {
        if (callback.IsNull()) return;
        try {
            callback.Invoke(std::move(values)...);
        } catch (...) {
            LogCallbackFault();
        }
    }

    // One argument: the value itself; else a list of exactly sizeof...(A)
    // values, each of its type.
    template <class... A>
    static std::optional<std::tuple<A...>> ReadList(const HostValue& value) {
        if constexpr (sizeof...(A) == 0) {
            return std::tuple<>();
        } else if constexpr (sizeof...(A) == 1) {
            auto single = HostAnswer<A...>::Read(value);
            if (!single) return std::nullopt;
            return std::tuple<A...>{std::move(*single)};
        } else {
            const std::vector<HostValue>* items = value.AsList();
            if (!items || items->size() != sizeof...(A)) return std::nullopt;
            return ReadItems<A...>(*items, std::index_sequence_for<A...>{});
        }
    }

    // Exactly sizeof...(A) arguments, each of its type.
    template <class... A>
    static std::optional<std::tuple<A...>> ReadArgs(const HostArgs& args) {
        if (args.size() != sizeof...(A)) return std::nullopt;
        return ReadItems<A...>(args, std::index_sequence_for<A...>{});
    }

    // An event whose arguments are not what it carries.
    void BadEvent(const std::string& name, const HostArgs& args);

private:
    template <class... A, size_t... I>
    static std::optional<std::tuple<A...>> ReadItems(const std::vector<HostValue>& items, std::index_sequence<I...>) {
        std::tuple<std::optional<A>...> read{HostAnswer<A>::Read(items[I])...};
        if (!(std::get<I>(read).has_value() && ...)) return std::nullopt;
        return std::tuple<A...>{std::move(*std::get<I>(read))...};
    }

    static void OnMainThread(std::function<void()> work);
    static void LogCallbackFault();
    void NoAnswer(const std::string& operation);
    void IllTyped(const std::string& operation, const HostValue& answer);
    void Twice(const std::string& operation);
    // Once per operation and kind of fault while the host stays installed.
    void LogOnce(const std::string& operation, const char* fault, const std::string& reason);

    std::string m_Facade;
    std::shared_ptr<IMiniGameHost> m_Host;
    std::set<std::string> m_Logged;
};

} // namespace Sdk
