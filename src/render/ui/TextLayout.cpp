/*
 * Turns a string into positioned glyphs. LayoutText cuts it into paragraphs at newlines and Spans
 * cuts those into runs of one style; LayoutAt has Shape turn the runs into items, breaks these
 * into lines, measures them and places them in the box. Sizes inside the spans are relative, so
 * the same spans can be laid out again at another pixel size, which is how the best-fit search
 * works. Nothing is kept between calls here.
 */
#include "render/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace wy::render::ui {

namespace {

struct Span {
    std::string text;
    bool bold = false;
    float scale = 1;  // <size=n> against the text's own size
    bool hasColor = false;
    Color color;
};

// Takes # and six or eight hex digits of either case; without the last two, alpha stays 1.
// "#ff8000" gives 1, about 0.5, 0 and 1. On a bad digit or length, out is left untouched.
bool ParseHex(const std::string& s, Color& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        int v = 0;
        for (size_t d = i; d < i + 2; ++d) {
            const char ch = s[d];
            const int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                              : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                              : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                       : -1;
            if (digit < 0) return false;
            v = v * 16 + digit;
        }
        c[k] = static_cast<float>(v) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// Splits the text at its tags; a tag that is not one of ours stays as text.
std::vector<Span> Spans(const std::string& text, bool rich, bool bold, float basePx) {
    std::vector<Span> out;
    if (!rich) {
        out.push_back({text, bold, 1, false, {}});
        return out;
    }
    // One stack per style, with the text's own style at the bottom. A closing tag pops only while
    // something lies above that, so a stray one stays as text. The stacks start afresh on each
    // call, that is, for each paragraph.
    std::vector<bool> bolds{bold};
    std::vector<float> scales{1};
    std::vector<std::pair<bool, Color>> colors{{false, {}}};
    std::string current;
    // Has to run before a stack changes, because it stamps the collected text with the styles on
    // top at that moment.
    auto flush = [&] {
        if (current.empty()) return;
        out.push_back(
            {current, bolds.back(), scales.back(), colors.back().first, colors.back().second});
        current.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i);
            if (close != std::string::npos) {
                const std::string tag = text.substr(i + 1, close - i - 1);
                bool known = true;
                Color c;
                if (tag == "b") {
                    flush();
                    bolds.push_back(true);
                } else if (tag == "/b" && bolds.size() > 1) {
                    flush();
                    bolds.pop_back();
                } else if (tag.rfind("color=", 0) == 0 && ParseHex(tag.substr(6), c)) {
                    flush();
                    colors.push_back({true, c});
                } else if (tag == "/color" && colors.size() > 1) {
                    flush();
                    colors.pop_back();
                } else if (tag.rfind("size=", 0) == 0 && tag.size() > 5 &&
                           std::all_of(tag.begin() + 5, tag.end(), ::isdigit) && tag.size() < 9) {
                    flush();
                    // Kept as a ratio, so the run shrinks along with the rest: <size=48> in a text
                    // of 32 is 1.5, and 24 pixels when laid out at 16.
                    scales.push_back(basePx > 0 ? std::stof(tag.substr(5)) / basePx : 1);
                } else if (tag == "/size" && scales.size() > 1) {
                    flush();
                    scales.pop_back();
                } else {
                    // Only the '<' is then taken as text and reading goes on right after it, so a
                    // known tag further inside is still found.
                    known = false;
                }
                if (known) {
                    i = close;
                    continue;
                }
            }
        }
        current += text[i];
    }
    flush();
    return out;
}

// A shaped glyph with what line breaking and measuring need to know about it.
struct Item {
    PlacedGlyph g;
    bool space = false;
    bool breakBefore = false;
    float lineHeight = 0, ascender = 0;
};

// The items of one paragraph at `px` (each span scaled by its own size).
std::vector<Item> Shape(FontSet& fonts, const std::vector<Span>& spans, float px) {
    std::vector<Item> items;
    // Lives across the spans, so a space that ends one run still allows a break before the next.
    uint32_t prevCp = 0;
    for (const auto& span : spans) {
        const float spx = std::max(1.0f, px * span.scale);
        const LineMetrics m = fonts.Metrics(spx, span.bold);
        for (const auto& sg : fonts.Shape(span.text, spx, span.bold)) {
            // The cluster is used as a byte offset into the span's text. NextCodePoint takes the
            // position as a variable, so it gets this copy.
            size_t at = sg.cluster;
            const uint32_t cp = at < span.text.size() ? NextCodePoint(span.text, at) : 0;
            Item it;
            it.g.face = sg.face;
            it.g.glyph = sg.glyph;
            it.g.px = static_cast<int>(std::lround(spx));
            // Only the shaping offsets for now; LayoutAt adds the pen position and the line's
            // baseline. The y offset is negated because box pixels count downwards.
            it.g.x = sg.xOffset;
            it.g.baseline = -sg.yOffset;
            it.g.advance = sg.advance;
            it.g.hasColor = span.hasColor;
            it.g.color = span.color;
            it.space = cp == ' ';
            it.breakBefore = prevCp == ' ' || IsCjk(cp) || IsCjk(prevCp);
            it.lineHeight = m.height;
            it.ascender = m.ascender;
            items.push_back(it);
            prevCp = cp;
        }
    }
    return items;
}

// A half-open range of a paragraph's items: end is the first item not on the line.
struct Line {
    size_t begin = 0, end = 0;  // items
    float width = 0, height = 0, ascender = 0;
};

void Measure(const std::vector<Item>& items, Line& l, float fallbackHeight, float fallbackAsc) {
    l.width = 0;
    // The fallbacks are the smallest height and ascender a line can get, so an empty line still
    // takes up room; larger runs raise them.
    l.height = fallbackHeight;
    l.ascender = fallbackAsc;
    size_t last = l.end;
    while (last > l.begin && items[last - 1].space) --last;  // trailing spaces take no room
    for (size_t k = l.begin; k < l.end; ++k) {
        if (k < last) l.width += items[k].g.advance;
        l.height = std::max(l.height, items[k].lineHeight);
        l.ascender = std::max(l.ascender, items[k].ascender);
    }
}

TextBlock LayoutAt(FontSet& fonts, const std::vector<std::vector<Span>>& paragraphs,
                   const TextStyle& st, float px) {
    TextBlock block;
    block.fontPx = px;
    const LineMetrics base = fonts.Metrics(px, st.bold);
    struct Para {
        std::vector<Item> items;
        std::vector<Line> lines;
    };
    std::vector<Para> paras;
    for (const auto& spans : paragraphs) {
        Para p;
        p.items = Shape(fonts, spans, px);
        Line line;
        float width = 0;
        // A break counts only when it is past line.begin, so 0 means none found yet.
        size_t lastBreak = 0;
        for (size_t k = 0; k < p.items.size(); ++k) {
            const Item& it = p.items[k];
            if (k > line.begin && it.breakBefore) lastBreak = k;
            // A space never starts a new line by itself, and half a pixel of excess is forgiven. A
            // word with no break inside it runs past the box, which later makes fits false.
            if (st.wrap && st.boxW > 0 && k > line.begin && !it.space &&
                width + it.g.advance > st.boxW + 0.5f && lastBreak > line.begin) {
                line.end = lastBreak;
                p.lines.push_back(line);
                line = Line{lastBreak, 0};
                width = 0;
                // The items since the break move to the new line, so their advances are counted
                // again. With glyphs of 10 in a box of 55, "aaa bbb" overflows at the second b:
                // the line ends after the space, and the new one starts with the 10 of the first
                // b.
                for (size_t j = lastBreak; j < k; ++j) width += p.items[j].g.advance;
            }
            width += it.g.advance;
        }
        // Also closes the single empty line of an empty paragraph, which is what gives a blank
        // line its height.
        line.end = p.items.size();
        p.lines.push_back(line);
        for (auto& l : p.lines) Measure(p.items, l, base.height, base.ascender);
        paras.push_back(std::move(p));
    }
    float total = 0;
    for (const auto& p : paras)
        for (const auto& l : p.lines) {
            total += l.height;
            block.width = std::max(block.width, l.width);
            ++block.lines;
        }
    block.height = total;
    // A box side of 0 or less sets no limit.
    block.fits = (st.boxW <= 0 || block.width <= st.boxW + 0.5f) &&
                 (st.boxH <= 0 || block.height <= st.boxH + 0.5f);
    float y = st.valign == Text::VerticalAlign::Top      ? 0
              : st.valign == Text::VerticalAlign::Bottom ? st.boxH - total
                                                         : (st.boxH - total) * 0.5f;
    for (const auto& p : paras) {
        for (const auto& l : p.lines) {
            // Centres the span from ascender to descender in the line; the descender is negative.
            // With a height of 40, an ascender of 30 and a descender of -8, 2 are spare and the
            // baseline lies 31 below the line's top.
            const float baseline =
                y + l.ascender + (l.height - (l.ascender - base.descender)) * 0.5f;
            float x = st.align == Text::Align::Left    ? 0
                      : st.align == Text::Align::Right ? st.boxW - l.width
                                                       : (st.boxW - l.width) * 0.5f;
            for (size_t k = l.begin; k < l.end; ++k) {
                PlacedGlyph g = p.items[k].g;
                g.x += x;
                g.baseline += baseline;
                x += g.advance;
                block.glyphs.push_back(g);
            }
            y += l.height;
        }
    }
    return block;
}

}  // namespace

TextBlock LayoutText(FontSet& fonts, const std::string& text, const TextStyle& st) {
    std::vector<std::vector<Span>> paragraphs;
    size_t start = 0;
    // Yields at least one paragraph, so empty text gives one empty line, and a final newline adds
    // another.
    for (;;) {
        const size_t nl = text.find('\n', start);
        paragraphs.push_back(Spans(text.substr(start, nl == std::string::npos ? nl : nl - start),
                                   st.rich, st.bold, st.px));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    TextBlock best = LayoutAt(fonts, paragraphs, st, st.px);
    if (!st.bestFit || best.fits) return best;
    // The largest whole pixel size from the minimum up that fits.
    int lo = std::max(1, static_cast<int>(std::floor(st.minPx)));
    // The asked size has just failed, so for 32 the search starts from 31.
    int hi = static_cast<int>(std::floor(st.px)) - 1;
    TextBlock fit = LayoutAt(fonts, paragraphs, st, static_cast<float>(lo));
    // Even the smallest size overflows: it is returned all the same, with fits false.
    if (!fit.fits) return fit;
    // fit is always the layout at lo, which fits. The middle is rounded up so that lo = mid makes
    // progress: with 12 and 13 left, 13 is tried; rounding down would try 12 for ever.
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        TextBlock b = LayoutAt(fonts, paragraphs, st, static_cast<float>(mid));
        if (b.fits) {
            lo = mid;
            fit = std::move(b);
        } else {
            hi = mid - 1;
        }
    }
    return fit;
}

}  // namespace wy::render::ui
