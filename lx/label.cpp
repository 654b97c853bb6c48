#include "lx/label.h"

#include <algorithm>
#include <vector>

namespace Lx {
namespace {

constexpr Color kDarkText{30, 30, 30, 255};
constexpr Color kLightText{235, 238, 244, 255};
constexpr Color kDisabledOnLight{150, 150, 155, 255};
constexpr Color kDisabledOnDark{140, 144, 152, 255};
constexpr double kLightTextBelowLuma = 140.0;
constexpr int32_t kFallbackFontSize = 12;

// Lines at each "\n", one trailing "\r" removed; empty lines count.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace

CLabel::CLabel(std::string text) : text_(std::move(text)) { rect_ = {0, 0, 140, 20}; }

void CLabel::SetText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    Invalidate();
}

void CLabel::SetTextColor(Color c) {
    textColor_ = c;
    textColorSet_ = true;
    Invalidate();
}

void CLabel::SetFontSize(int32_t size) {
    fontSize_ = size < 1 ? kFallbackFontSize : size;
    Invalidate();
}

Color CLabel::TextColor() {
    Color c = textColor_;
    if (!textColorSet_) {
        const Color under = background.a != 0 ? background : GetBackgroundColor();
        if (under.a == 0) {
            c = kDarkText;
        } else {
            c = Luma(under) < kLightTextBelowLuma ? kLightText : kDarkText;
        }
    }
    if (!enabled_) {
        c = (c.a == 0 || Luma(c) >= kLightTextBelowLuma) ? kDisabledOnLight : kDisabledOnDark;
    }
    return c;
}

void CLabel::Paint(CCanvas& canvas) {
    if (background.a != 0) canvas.FillRect(rect_, background);
    if (text_.empty()) return;
    std::vector<std::string> lines = SplitLines(text_);
    if (wrap) {
        std::vector<std::string> wrapped;
        for (const std::string& line : lines) {
            std::string current;
            size_t at = 0;
            while (at <= line.size()) {
                const size_t space = std::min(line.find(' ', at), line.size());
                const std::string word = line.substr(at, space - at);
                const std::string longer = current.empty() ? word : current + " " + word;
                if (!current.empty() && canvas.MeasureText(longer, fontFamily, fontSize_, bold, italic).width > rect_.width) {
                    wrapped.push_back(current);
                    current = word;
                } else {
                    current = longer;
                }
                at = space + 1;
            }
            wrapped.push_back(current);
        }
        lines = std::move(wrapped);
    }
    int32_t lineHeight = 0;
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        lineHeight = std::max(lineHeight,
                              canvas.MeasureText(line, fontFamily, fontSize_, bold, italic).height);
    }
    if (lineHeight < 1) lineHeight = fontSize_;
    const Color color = TextColor();
    const int32_t spare = rect_.height - static_cast<int32_t>(lines.size()) * lineHeight;
    int32_t y = rect_.y + (spare > 1 ? spare / 2 : 0);
    for (const std::string& line : lines) {
        if (!line.empty()) {
            int32_t x = rect_.x;
            if (align != Align::Left) {
                const int32_t w = canvas.MeasureText(line, fontFamily, fontSize_, bold, italic).width;
                x = align == Align::Center ? rect_.x + (rect_.width - w) / 2 : rect_.x + rect_.width - w;
            }
            canvas.DrawText(line, {x, y}, color, fontFamily, fontSize_, bold, italic);
        }
        y += lineHeight;
    }
}

}  // namespace Lx
