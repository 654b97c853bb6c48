// Static text of one or more lines ("\n"-separated), wrapped at spaces to
// the label's width only when `wrap` is set. Labels are not hit-testable:
// the mouse and the focus pass through them.
#pragma once

#include <cstdint>
#include <string>

#include "lx/control.h"

namespace Lx {

enum class Align : int32_t { Left = 0, Center = 1, Right = 2 };

class CLabel : public CControl {
public:
    explicit CLabel(std::string text);

    void Paint(CCanvas& canvas) override;
    bool IsHitTestable() const override { return false; }

    // Repaints only when the text changed.
    void SetText(const std::string& text);
    const std::string& Text() const { return text_; }
    void SetTextColor(Color c);
    // Below 1 means 12.
    void SetFontSize(int32_t size);
    int32_t FontSize() const { return fontSize_; }

    // Plain fields: write them, then Invalidate.
    std::string fontFamily = "system";
    Color background{0, 0, 0, 0};  // alpha 0: no background
    Align align = Align::Left;
    bool bold = false;
    bool italic = false;
    // Breaks lines at spaces so they fit the width (a longer word stays whole).
    bool wrap = false;

private:
    Color TextColor();

    std::string text_;
    Color textColor_{30, 30, 30, 255};
    int32_t fontSize_ = 13;
    bool textColorSet_ = false;
};

}  // namespace Lx
