// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace Tarvolin::Bench {

// Queries as people type them, in several scripts, 10 to 50 characters (about 30
// on average). The same seed gives the same history in every benchmark.
inline QStringList makeHistory(int count)
{
    // Entries are picked by index, so adding, removing or reordering words here changes the
    // generated histories although the seed stays the same.
    const QStringList words = {
        "weather",
        "berlin",
        "recipe",
        "apple",
        "pie",
        "train",
        "timetable",
        "how to",
        "install",
        "linux",
        "python",
        "error",
        "cheap",
        "flights",
        "london",
        "news",
        "today",
        "football",
        "results",
        "translate",
        "german",
        "english",
        "best",
        "laptop",
        "2024",
        "review",
        "Straße",
        "Müller",
        "Größe",
        "Übersetzung",
        "café",
        "crème",
        "brûlée",
        "niño",
        "año",
        "погода",
        "москва",
        "рецепт",
        "борща",
        "купить",
        "билеты",
        "новости",
        "Київ",
        "καιρός",
        "Αθήνα",
        "東京",
        "天気",
        "ラーメン",
        "北京",
        "地铁",
        "서울",
        "날씨",
        "example.com",
        "www.example.org",
        "https://example.net/a?b=c",
        "wiki",
        "github",
        "qt6",
        "QListView",
    };
    // The fixed seed and the sequential draws, which never depend on count, make a shorter history
    // the exact beginning of a longer one.
    QRandomGenerator random(20240607);
    QStringList history;
    history.reserve(count);
    for (int i = 0; i < count; ++i) {
        // bounded(41) yields 0 to 40, since the upper bound is excluded.
        const int target = 10 + static_cast<int>(random.bounded(41)); // 10..50
        QString entry;
        // The target is a minimum: whole words are added until it is reached, so an entry may
        // overshoot. With target 10, "weather" (7) is too short, and adding " berlin" ends it at
        // 14.
        while (entry.size() < target) {
            if (!entry.isEmpty())
                entry += u' ';
            entry += words.at(random.bounded(static_cast<int>(words.size())));
        }
        // Repeated entries are not filtered out, so the list has exactly count items.
        history.append(entry);
    }
    return history;
}

} // namespace Tarvolin::Bench
