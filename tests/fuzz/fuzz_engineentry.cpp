// SPDX-License-Identifier: GPL-3.0-or-later
// The engine line parser. A line is an entry exactly when it holds "http" in any mix of
// letter case and a "|"; the caption is all before the first "|", the prefix all after
// it, untrimmed, so that caption, "|" and prefix give the line back. ApplyEngineEntry
// sets both on a button for an entry and leaves the button untouched otherwise.
#include "common/recordedbutton.h"
#include "engines/engineentry.h"
#include "fuzz/fuzzsupport.h"

using namespace Tarvolin;

namespace {

// "http" with each letter in either case, compared unit by unit: no other character
// has H, T or P as its upper-case form.
bool holdsHttp(QStringView line)
{
    constexpr char16_t lower[] = u"http";
    for (qsizetype start = 0; start + 4 <= line.size(); ++start) {
        bool found = true;
        for (qsizetype i = 0; i < 4 && found; ++i) {
            const char16_t unit = line[start + i].unicode();
            found = unit == lower[i] || unit == lower[i] - u'a' + u'A';
        }
        if (found)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString line = Fuzz::textFromBytes(data, size);
    const std::optional<EngineEntry> entry = parseEngineEntry(line);
    const qsizetype bar = line.indexOf(u'|');
    FUZZ_EXPECT_EQ(entry.has_value(), holdsHttp(line) && bar >= 0);

    RecordedButton button;
    ApplyEngineEntry(line, &button);
    if (!entry) {
        FUZZ_EXPECT_EQ(button.caption, QStringLiteral("untouched caption"));
        FUZZ_EXPECT_EQ(button.address, QStringLiteral("untouched address"));
        return 0;
    }
    FUZZ_EXPECT_EQ(entry->caption, line.first(bar));
    FUZZ_EXPECT_EQ(entry->prefix, line.sliced(bar + 1));
    FUZZ_EXPECT_EQ(entry->caption + u'|' + entry->prefix, line);
    FUZZ_EXPECT_EQ(button.caption, entry->caption);
    FUZZ_EXPECT_EQ(button.address, entry->prefix);
    return 0;
}
