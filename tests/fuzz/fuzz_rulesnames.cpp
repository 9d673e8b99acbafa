// SPDX-License-Identifier: GPL-3.0-or-later
// The parse of the X server's _XKB_RULES_NAMES property. Raw bytes: the layout of a
// group equals what a plain model of the format gives (fields ended by NUL bytes; the
// layout and variant fields comma-separated lists, entries trimmed; a variant in
// parentheses inside the layout entry when the variant list has none). Built from
// names: the group's layout and variant come back as they were put in.
#include "fuzz/fuzzsupport.h"
#include "keyboard/keyboardlayout.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

using namespace Tarvolin;

namespace {

std::vector<std::string> splitAt(const std::string &text, char separator)
{
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// QByteArray::trimmed: the ASCII white space at both ends.
std::string trimmed(const std::string &text)
{
    constexpr const char *space = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::optional<KeyboardLayout> modelLayout(const std::string &names, int group)
{
    const std::vector<std::string> fields = splitAt(names, '\0');
    // rules, model, layout, variant: four fields, the fourth ended or not.
    if (group < 0 || fields.size() < 4)
        return std::nullopt;
    const std::vector<std::string> layouts = splitAt(fields[2], ',');
    const std::vector<std::string> variants = splitAt(fields[3], ',');
    const auto index = static_cast<std::size_t>(group);
    if (index >= layouts.size())
        return std::nullopt;
    std::string layout = trimmed(layouts[index]);
    std::string variant = index < variants.size() ? trimmed(variants[index]) : std::string();
    if (layout.empty())
        return std::nullopt;
    const std::size_t open = layout.find('(');
    if (open != std::string::npos && open > 0 && layout.back() == ')') {
        if (variant.empty())
            variant = layout.substr(open + 1, layout.size() - open - 2);
        layout.resize(open);
    }
    return KeyboardLayout{QString::fromLatin1(layout.data(), qsizetype(layout.size())),
                          QString::fromLatin1(variant.data(), qsizetype(variant.size()))};
}

std::string describeLayout(const std::optional<KeyboardLayout> &layout)
{
    if (!layout)
        return "nothing";
    return Fuzz::describe(layout->layout) + " (" + Fuzz::describe(layout->variant) + ")";
}

void expectSame(const std::optional<KeyboardLayout> &actual,
                const std::optional<KeyboardLayout> &expected)
{
    const bool same =
        actual.has_value() == expected.has_value() &&
        (!actual || (actual->layout == expected->layout && actual->variant == expected->variant));
    if (same)
        return;
    std::fprintf(stderr, "\n   actual: %s\n expected: %s", describeLayout(actual).c_str(),
                 describeLayout(expected).c_str());
    Fuzz::fail(__FILE__, __LINE__, "layoutFromRulesNames == model");
}

// A name as setxkbmap writes one: letters, digits, "_" and "-".
std::string consumeName(FuzzedDataProvider &provider, std::size_t maxLength)
{
    constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789_-";
    std::string name;
    const std::string bytes = provider.ConsumeRandomLengthString(maxLength);
    for (const char byte : bytes)
        name += alphabet[static_cast<unsigned char>(byte) % (sizeof alphabet - 1)];
    return name;
}

// Lists of layouts and variants joined into a property; the group's own come back.
void checkRoundTrip(FuzzedDataProvider &provider)
{
    const auto groups = provider.ConsumeIntegralInRange<int>(1, 4);
    std::vector<std::string> layouts;
    std::vector<std::string> variants;
    std::string layoutField;
    std::string variantField;
    for (int i = 0; i < groups; ++i) {
        layouts.push_back(consumeName(provider, 8));
        if (layouts.back().empty())
            layouts.back() = "us";
        variants.push_back(consumeName(provider, 8));
        // setxkbmap may write the variant into the layout entry instead.
        const bool inside = !variants.back().empty() && provider.ConsumeBool();
        layoutField += (i > 0 ? "," : "") + layouts.back() +
                       (inside ? "(" + variants.back() + ")" : std::string());
        variantField += (i > 0 ? "," : "") + (inside ? std::string() : variants.back());
    }
    const auto group = provider.ConsumeIntegralInRange<int>(0, groups - 1);
    std::string names = "evdev";
    names += '\0';
    names += "pc105";
    names += '\0';
    names += layoutField + '\0' + variantField + '\0' + "grp:alt_shift_toggle" + '\0';

    const auto index = static_cast<std::size_t>(group);
    expectSame(layoutFromRulesNames(QByteArray(names.data(), qsizetype(names.size())), group),
               KeyboardLayout{QString::fromStdString(layouts[index]),
                              QString::fromStdString(variants[index])});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider provider(data, size);
    if (provider.ConsumeBool()) {
        checkRoundTrip(provider);
        return 0;
    }
    const auto group = provider.ConsumeIntegralInRange<int>(-2, 8);
    const std::string names = provider.ConsumeRemainingBytesAsString();
    expectSame(layoutFromRulesNames(QByteArray(names.data(), qsizetype(names.size())), group),
               modelLayout(names, group));
    return 0;
}
