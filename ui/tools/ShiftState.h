#pragma once

#include <Qt>

#include <cstdint>

// The canvas handlers' mouse arguments: the button, and the
// shift state as a byte with one bit per key or button.
enum class MouseButton { mbLeft, mbRight, mbMiddle };

struct ShiftState {
    static constexpr std::uint8_t ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32,
                                  ssDouble = 64;
    std::uint8_t value = 0;

    static constexpr ShiftState From(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, bool isDouble)
    {
        std::uint8_t v = 0;
        if (modifiers & Qt::ShiftModifier) v |= ssShift;
        if (modifiers & Qt::AltModifier) v |= ssAlt;
        if (modifiers & Qt::ControlModifier) v |= ssCtrl;
        if (buttons & Qt::LeftButton) v |= ssLeft;
        if (buttons & Qt::RightButton) v |= ssRight;
        if (buttons & Qt::MiddleButton) v |= ssMiddle;
        if (isDouble) v |= ssDouble;
        return {v};
    }
    friend constexpr bool operator==(ShiftState, ShiftState) = default;
};
