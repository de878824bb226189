/*
 * Handles frame-numbered file name patterns and --frames lists. A pattern's placeholder is its
 * first run of '#' or its first printf-style %d or %0Nd. frameFileName puts a zero-padded number
 * in its place. frameNumberOf goes back from a name to its number, accepting it only if putting
 * that number in again gives the same name. parseFrameList turns "N", or a comma-separated list of
 * A-B and A-B:S items, into frame numbers without repeats, capped at kMostFrames. Any malformed
 * text throws std::invalid_argument quoting that text.
 */
#include "testhost/images/frame_pattern.h"

#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qvh {
namespace {

// A `start` of npos means the name has no placeholder.
struct Placeholder {
    std::size_t start = std::string::npos, length = 0;
    int width = 0;  // digits to pad to
};

// A printf-style "%d" or "%0Nd" at `at`, N at most two digits.
Placeholder printfAt(const std::string &name, std::size_t at)
{
    // Worked cases: "%04d" has a zero, one width digit "4" and then 'd', giving length 4 and width
    // 4. "%d" gives length 2 and width 0. "%4d" is rejected because it has digits without a zero.
    // "%012d" is rejected because the third digit stands where 'd' must be.
    Placeholder p;
    std::size_t i = at + 1;
    bool zeros = i < name.size() && name[i] == '0';
    if (zeros)
        ++i;
    std::size_t digits = i;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) && i - digits < 2)
        ++i;
    if (i < name.size() && name[i] == 'd' && (zeros || digits == i)) {  /* no space padding in names */
        p.start = at;
        p.length = i + 1 - at;
        p.width = digits < i ? std::stoi(name.substr(digits, i - digits)) : 0;
    }
    return p;
}

Placeholder findPlaceholder(const std::string &name)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '#') {
            // A run of '#' pads to its own length: "f_###.png" gives start 2, length 3 and width
            // 3.
            std::size_t end = name.find_first_not_of('#', i);
            end = end == std::string::npos ? name.size() : end;
            return {i, end - i, static_cast<int>(end - i)};
        }
        // A '%' that does not start a placeholder is skipped, and the search goes on.
        if (name[i] == '%') {
            Placeholder p = printfAt(name, i);
            if (p.start != std::string::npos)
                return p;
        }
    }
    return {};
}

// Accepts only unsigned decimal text up to 100000000. A leading sign or space is rejected by the
// first-digit test. Trailing text is rejected because `used` falls short of the size. An overflow
// from stol is caught and reported like any other bad number.
long wholeNumber(const std::string &text, const std::string &whole)
{
    std::size_t used = 0;
    long v = -1;
    try {
        if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0])))
            v = std::stol(text, &used);
    } catch (const std::exception &) {
        used = 0;
    }
    if (used == 0 || used != text.size() || v > 100000000)
        throw std::invalid_argument("--frames " + whole + ": '" + text + "' is not a frame number from 0");
    return v;
}

} // namespace

bool isFramePattern(const std::string &name)
{
    return findPlaceholder(name).start != std::string::npos;
}

std::string frameFileName(const std::string &pattern, long frame)
{
    Placeholder p = findPlaceholder(pattern);
    if (p.start == std::string::npos)
        return pattern;
    char digits[32];
    // The width comes from the placeholder, and 0 means no padding. Width 4 and frame 7 give
    // "0007". Frame 12345 still gives all five digits.
    std::snprintf(digits, sizeof digits, "%0*ld", p.width, frame);
    return pattern.substr(0, p.start) + digits + pattern.substr(p.start + p.length);
}

long frameNumberOf(const std::string &patternName, const std::string &name)
{
    Placeholder p = findPlaceholder(patternName);
    // The npos test comes first in the condition below, so `tail` is only used when a placeholder
    // exists.
    std::size_t tail = patternName.size() - p.start - p.length;
    // The name must match the pattern before and after the placeholder and keep at least one
    // character between them.
    if (p.start == std::string::npos || name.size() <= p.start + tail || name.compare(0, p.start, patternName, 0, p.start) != 0 ||
        name.compare(name.size() - tail, tail, patternName, p.start + p.length, tail) != 0)
        return -1;
    std::string digits = name.substr(p.start, name.size() - tail - p.start);
    // At most nine digits, so stol cannot overflow.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    long number = std::stol(digits);
    // With pattern "f_###.png", "f_07.png" gives 7, which is written back as "f_007.png" and so
    // does not match: -1. "f_1000.png" matches, giving 1000.
    return frameFileName(patternName, number) == name ? number : -1;  /* the padding as the pattern writes it */
}

namespace {

constexpr std::size_t kMostFrames = 1000000;

// Appends the frames of one item, "A-B" or "A-B:S", that `whole` holds.
void appendRange(const std::string &item, const std::string &whole, std::vector<long> &frames)
{
    std::size_t dash = item.find('-'), colon = item.find(':');
    // An item needs a dash, and a colon may come only after it, so "3:5-9" is rejected.
    if (dash == std::string::npos || (colon != std::string::npos && colon < dash))
        throw std::invalid_argument("--frames " + whole + ": '" + item + "': expected N, A-B or A-B:STEP");
    long first = wholeNumber(item.substr(0, dash), whole);
    long last = wholeNumber(item.substr(dash + 1, colon == std::string::npos ? std::string::npos : colon - dash - 1), whole);
    long step = colon == std::string::npos ? 1 : wholeNumber(item.substr(colon + 1), whole);
    if (last < first)
        throw std::invalid_argument("--frames " + whole + ": '" + item + "': the last frame comes before the first");
    if (step < 1)
        throw std::invalid_argument("--frames " + whole + ": '" + item + "': the step must be 1 or more");
    // The item adds (last − first) / step + 1 frames. This test keeps the total at or below
    // kMostFrames. "0-99:10" adds 10 frames, 0 to 90.
    if (static_cast<std::size_t>((last - first) / step) >= kMostFrames - frames.size())
        throw std::invalid_argument("--frames " + whole + ": more than " + std::to_string(kMostFrames) + " frames");
    for (long f = first; f <= last; f += step)
        frames.push_back(f);
}

// "N": the first N frames, 0 to N-1.
std::vector<long> firstFrames(const std::string &text)
{
    // wholeNumber never returns a negative number, so only "0" fails the test below.
    long count = wholeNumber(text, text);
    if (count < 1)
        throw std::invalid_argument("--frames " + text + ": at least one frame");
    if (static_cast<std::size_t>(count) > kMostFrames)
        throw std::invalid_argument("--frames " + text + ": more than " + std::to_string(kMostFrames) + " frames");
    std::vector<long> frames;
    for (long f = 0; f < count; ++f)
        frames.push_back(f);
    return frames;
}

// Each frame once, in the order the list first names it.
std::vector<long> withoutRepeats(const std::vector<long> &frames)
{
    std::vector<long> once;
    // A frame keeps the position where it first appears: "0-2,1-3" gives 0, 1, 2, 3.
    std::set<long> seen;
    for (long f : frames)
        if (seen.insert(f).second)
            once.push_back(f);
    return once;
}

} // namespace

std::vector<long> parseFrameList(const std::string &text)
{
    // Text without '-', ',' or ':' is the count form: "5" gives frames 0 to 4.
    if (text.find_first_of("-,:") == std::string::npos)
        return firstFrames(text);
    std::vector<long> frames;
    std::stringstream items(text);
    // getline yields no final empty item after a trailing comma, which is why a trailing comma is
    // checked after the loop. An empty item between two commas reaches appendRange and fails
    // there.
    for (std::string item; std::getline(items, item, ',');) {
        // A bare number inside a list is rejected, because "N" alone means a count, not a frame:
        // "5,10-12" throws.
        if (item.find('-') == std::string::npos && !item.empty() && item.find(':') == std::string::npos)
            throw std::invalid_argument("--frames " + text + ": '" + item + "' in a list: a bare N means the first N "
                                        "frames; write the one frame " + item + " as " + item + "-" + item);
        appendRange(item, text, frames);
    }
    if (frames.empty() || text.back() == ',')
        throw std::invalid_argument("--frames " + text + ": an empty item in the list");
    return withoutRepeats(frames);
}

} // namespace qvh
