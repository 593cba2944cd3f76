#pragma once

#include "Lettering.h"

#include <map>

namespace nfo {

// A FIGlet font (.flf) or TOIlet font (.tlf, UTF-8), read by the FIGfont 2
// rules, drawing as figlet does: hardblanks, fitting, the six controlled
// smushing rules and universal smushing, right-to-left fonts.
class FigletFont : public LetteringFont {
public:
    // Reads the font's text; none, with `error`, when it is no FIGfont.
    static std::shared_ptr<FigletFont> Read(std::string_view text, LetteringError &error);

    Kind kind() const override { return m_toilet ? Kind::Toilet : Kind::Figlet; }
    std::string faceName() const override { return {}; }
    int height() const override { return m_height; }
    LetteringRows draw(std::u32string_view text, LetteringLayout layout, int outlineStyle) const override;

    // The layout bits as the font's header gives them: the rules 1 to 32,
    // 64 fitting, 128 smushing.
    int layoutBits() const { return m_layout; }
    // The characters its letters use.
    const std::map<char32_t, std::vector<std::u32string>> &letters() const { return m_letters; }

private:
    bool m_toilet = false;
    bool m_rightToLeft = false;
    char32_t m_hardblank = U'$';
    int m_height = 0;
    int m_layout = 0;
    std::map<char32_t, std::vector<std::u32string>> m_letters;
};

} // namespace nfo
