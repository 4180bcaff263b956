#pragma once
// Tweener<T>: a tween of one value read and written through a getter and a
// setter. The start value is read when the tween first moves (after its
// delay) unless ChangeStartValue or From gave one; the end value is set
// exactly when the tween completes.

#include "kiln/base/Exceptions.h"
#include "kiln/engine/tween/Tween.h"
#include "kiln/engine/tween/TweenValue.h"

#include <functional>
#include <utility>

namespace KilnEngine::Tweening {

template <class T>
class Tweener final : public Tween {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    // Empty getter or setter: System::ArgumentNullException.
    Tweener(Getter getter, Setter setter, T endValue, float duration)
        : Tween(duration),
          m_Getter(std::move(getter)),
          m_Setter(std::move(setter)),
          m_End(std::move(endValue)),
          m_OriginEnd(m_End) {
        if (!m_Getter || !m_Setter) throw System::ArgumentNullException("Tweener needs a getter and a setter");
    }

    const T& startValue() const noexcept { return m_Start; }
    const T& endValue() const noexcept { return m_End; }

    // Starts from `value` instead of the value read at start.
    Tweener& ChangeStartValue(T value) {
        m_Start = std::move(value);
        m_Origin = m_Start;
        m_StartGiven = true;
        m_HasStart = true;
        return *this;
    }
    Tweener& ChangeEndValue(T value) {
        m_End = std::move(value);
        m_OriginEnd = m_End;
        return *this;
    }
    // Runs from `value` to the current value instead: the current value
    // becomes the end and `value` is set at once.
    Tweener& From(T value) {
        ChangeEndValue(m_Getter());
        ChangeStartValue(std::move(value));
        m_Setter(m_Start);
        return *this;
    }

protected:
    void Startup() override {
        if (!m_StartGiven) {
            m_Start = m_Getter();
            m_Origin = m_Start;
        }
        m_HasStart = true;
    }
    void Apply(float easedFraction) override { m_Setter(TweenValue<T>::Lerp(m_Start, m_End, easedFraction)); }
    void AdvanceIncrement() override {
        if constexpr (TweenValue<T>::Incremental) {
            T next = TweenValue<T>::Next(m_Start, m_End);
            m_Start = std::move(m_End);
            m_End = std::move(next);
        }
    }
    void ResetIncrements() override {
        if (m_HasStart) m_Start = m_Origin;
        m_End = m_OriginEnd;
    }

private:
    Getter m_Getter;
    Setter m_Setter;
    T m_Start{};
    T m_End;
    // The values before any incremental loop moved them.
    T m_Origin{};
    T m_OriginEnd;
    bool m_StartGiven = false;
    bool m_HasStart = false;
};

// A tween of nothing: it only takes time (delays and timed callbacks).
class IntervalTween final : public Tween {
public:
    explicit IntervalTween(float duration) : Tween(duration) {}

protected:
    void Apply(float) override {}
};

} // namespace KilnEngine::Tweening
