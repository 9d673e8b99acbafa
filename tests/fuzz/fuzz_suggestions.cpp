// SPDX-License-Identifier: GPL-3.0-or-later
// The history model's suggestion search under any sequence of changes. The model's entries
// follow a plain list through every change, and a search gives exactly the entries that a
// plain scan with ContainsText keeps, in order, also when searching the suggestions again.
#include "common/plainscan.h"
#include "fuzz/fuzzsupport.h"
#include "searchbar/textlistmodel.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace Tarvolin;

namespace {

// Letters in both cases, letters whose simple upper form is another letter or none,
// and the halves of a surrogate pair: matches and near misses come often.
constexpr char16_t alphabet[16] = {
    u'a',      u'A',      u'b', u'B', u'\u00E9', u'\u00C9', u'\u0436', u'\u0416',
    u'\u00DF', u'\u017F', u'S', u'i', u'\u0130', u'\u0131', 0xD83D,    0xDE00,
};

QString consumeText(FuzzedDataProvider &provider, std::size_t maxLength)
{
    const bool anyUnits = provider.ConsumeBool();
    const std::string bytes = provider.ConsumeRandomLengthString(maxLength);
    QString text;
    if (anyUnits) {
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            text.append(
                QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            static_cast<unsigned char>(bytes[i + 1]) << 8)));
    } else {
        for (const char byte : bytes)
            text.append(QChar(alphabet[static_cast<unsigned char>(byte) % 16]));
    }
    return text;
}

// kMaxValue is the name FuzzedDataProvider::ConsumeEnum looks for.
enum class Change {
    Replace,
    Insert,
    MoveToTop,
    Truncate,
    Search,
    SearchAgain,
    kMaxValue = SearchAgain
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider provider(data, size);
    TextListModel history;
    QStringList expected;
    TextListModel suggestions;
    QStringList expectedSuggestions;

    while (provider.remaining_bytes() > 0) {
        switch (provider.ConsumeEnum<Change>()) {
        case Change::Replace: {
            QStringList texts;
            const auto count = provider.ConsumeIntegralInRange<int>(0, 64);
            for (int i = 0; i < count && provider.remaining_bytes() > 0; ++i)
                texts.append(consumeText(provider, 48));
            history.setTexts(texts);
            expected = texts;
            break;
        }
        case Change::Insert: {
            const QString text = consumeText(provider, 48);
            history.insertAtTop(text);
            expected.prepend(text);
            break;
        }
        case Change::MoveToTop: {
            const auto row = provider.ConsumeIntegralInRange<qsizetype>(-1, expected.size());
            history.moveToTop(row);
            if (row > 0 && row < expected.size())
                expected.move(row, 0);
            break;
        }
        case Change::Truncate: {
            const auto rows = provider.ConsumeIntegralInRange<qsizetype>(-1, expected.size() + 1);
            history.truncate(rows);
            if (rows < expected.size())
                expected.resize(std::max<qsizetype>(rows, 0));
            break;
        }
        case Change::Search: {
            const QString part = consumeText(provider, 16);
            suggestions.setMatches(history, part);
            expectedSuggestions = entriesContaining(expected, part);
            FUZZ_EXPECT_EQ(suggestions.texts(), expectedSuggestions);
            break;
        }
        case Change::SearchAgain: {
            // Narrowing the suggestions, whose upper-case forms the search itself built.
            const QString part = consumeText(provider, 16);
            TextListModel narrowed;
            narrowed.setMatches(suggestions, part);
            FUZZ_EXPECT_EQ(narrowed.texts(), entriesContaining(expectedSuggestions, part));
            break;
        }
        }
        FUZZ_EXPECT_EQ(history.texts(), expected);
        FUZZ_EXPECT_EQ(history.rowCount(), static_cast<int>(expected.size()));
    }
    return 0;
}
