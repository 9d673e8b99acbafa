// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/specialfiles.h"
#include "keyboard/keyboardlayout.h"
#include "keyboard/layoutregistry.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#ifdef TARVOLIN_HAVE_XKBREGISTRY
#include <xkbcommon/xkbregistry.h>
#endif

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <memory>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

using namespace Tarvolin;

namespace {

const QString noTag = QStringLiteral("  ");

// The desktop as far as the indicator sees it: a fixed active layout, none, or a failure.
class LayoutDesktop final
{
public:
    // Nothing gives an empty optional and Failure throws, so both ways of having no layout can be
    // tried on KeyboardLayoutTag.
    enum class Answer { Layout, Nothing, Failure };

    // The layout may be left out for Nothing and Failure, since neither of them reads it.
    explicit LayoutDesktop(Answer answer, KeyboardLayout layout = {})
        : m_answer(answer)
        , m_layout(std::move(layout))
    {}

    std::optional<KeyboardLayout> activeKeyboardLayout()
    {
        // Counted before the throw, so that a failed question counts as asked too.
        ++asked;
        if (m_answer == Answer::Failure)
            throw std::runtime_error("no keyboard");
        if (m_answer == Answer::Nothing)
            return std::nullopt;
        return m_layout;
    }

    // What the window hands KeyboardLayoutTag.
    ActiveKeyboardLayoutQuery query()
    {
        // The lambda keeps a bare pointer to this object, so the desktop must outlive the query.
        // The tests pass the query as a temporary while the desktop is a local.
        return [this] { return activeKeyboardLayout(); };
    }

    int asked = 0;

private:
    Answer m_answer;
    KeyboardLayout m_layout;
};

// Sets an environment variable for its lifetime, then puts back the old value or the
// variable's absence (an empty XKB_CONFIG_ROOT is not an absent one).
class EnvironmentOverride final
{
public:
    // The members are initialised before the body runs, so the old value is saved before the new
    // one replaces it. The name is kept as a pointer and read again in the destructor, so it must
    // live as long; the callers pass literals.
    EnvironmentOverride(const char *name, const QString &value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, QFile::encodeName(value));
    }
    ~EnvironmentOverride()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the variable twice, the second time perhaps over a newer value.
    EnvironmentOverride(const EnvironmentOverride &) = delete;
    EnvironmentOverride &operator=(const EnvironmentOverride &) = delete;

private:
    const char *m_name;
    // Needed beside m_old, because qgetenv returns an empty array both for a variable that is
    // absent and for one that is set but empty.
    bool m_wasSet;
    QByteArray m_old;
};

// A well-formed _XKB_RULES_NAMES value: every field ended by a NUL byte.
QByteArray rulesNames(std::initializer_list<const char *> fields)
{
    // An empty field still adds its NUL, which keeps the later fields in their places: {"evdev",
    // ""} gives seven bytes, the five letters and two NULs.
    QByteArray names;
    for (const char *field : fields) {
        names += field;
        names += '\0';
    }
    return names;
}

// Closes a descriptor when it goes out of scope.
class Descriptor final
{
public:
    // Takes over the descriptor; -1 stands for owning none.
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {}
    ~Descriptor() { reset(); }
    // Two owners would close the same number twice, and by the second time it could belong to
    // another file.
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    // May be called early and again by the destructor: the -1 left behind turns the second call
    // into a no-op.
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// registryLanguageCode run in a child process, so that a read that never ends fails the
// test after the given time instead of hanging it. Nothing when the child gave no
// answer in time, or ended without one.
std::optional<QString> registryLanguageCodeWithin(std::chrono::milliseconds limit,
                                                  const QStringList &files, const QString &layout)
{
    int ends[2];
    // O_CLOEXEC keeps the two ends out of any program started by exec; the forked child still has
    // them, as fork alone does not close them.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return std::nullopt;
    Descriptor readEnd(ends[0]);
    Descriptor writeEnd(ends[1]);
    // From here both processes hold both ends of the pipe, each with its own copies of the two
    // Descriptor objects.
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        // The answer, then a newline that tells it from no answer at all.
        const QByteArray answer = registryLanguageCode(files, layout, QString()).toUtf8() + '\n';
        // One write is enough for an answer as short as "eng" and its newline, and a partial one
        // counts as failure. The child leaves by _exit, so it neither runs the remaining tests nor
        // flushes output buffers copied from the parent.
        const bool written = ::write(writeEnd.get(), answer.constData(), answer.size()) ==
                             static_cast<ssize_t>(answer.size());
        ::_exit(written ? 0 : 1);
    }
    // The parent must let go of its own writing end. While it held it, the read below would never
    // see the end of the pipe, and a child that died without an answer would cost the whole time
    // limit.
    writeEnd.reset();

    QByteArray answer;
    // A fixed end point on a clock that is never set back: polls repeated after a signal or after
    // partial data do not extend the limit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The cast drops fractions, so less than one millisecond left counts as none and ends the
        // loop.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd ready = {readEnd.get(), POLLIN, 0};
        // Poll also returns when the child closes its end without writing; the read then gives 0.
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        // Zero means the time ran out, a negative value an error other than an interrupting
        // signal.
        if (polled <= 0)
            break;
        // The size is no limit on the answer: a longer one arrives over several rounds and is
        // appended.
        char buffer[64];
        const ssize_t count = ::read(readEnd.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        // Zero is the normal end, reached once the child has exited and no writing end is left
        // open.
        if (count <= 0)
            break;
        answer.append(buffer, count);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // By now the child has been killed, if it was still running, and reaped, so none is left
    // behind on any way out of the loop. A lone newline is a real answer, the empty code; no
    // newline means the child was cut off or failed.
    if (!answer.endsWith('\n'))
        return std::nullopt;
    answer.chop(1);
    return QString::fromUtf8(answer);
}

// A registry that lists layout "aa" in Georgian, where the fixture base.xml has English.
QByteArray registryOfOwn(const QByteArray &prolog = QByteArray(),
                         const QByteArray &beforeLayouts = QByteArray(),
                         const QByteArray &name = "aa")
{
    // The prolog goes before the root element, where a DOCTYPE has to stand. What is passed as
    // beforeLayouts comes ahead of the layout list, so a reader must get through it before it
    // finds the layout. The name is inserted as raw XML and may hold references such as "&n;".
    return prolog + "<xkbConfigRegistry>" + beforeLayouts +
           "<layoutList><layout><configItem><name>" + name +
           "</name><languageList><iso639Id>kat</iso639Id></languageList></configItem>"
           "</layout></layoutList></xkbConfigRegistry>\n";
}

// `levels` elements, each inside the one before.
QByteArray nested(int levels)
{
    // Two levels give "<x><x></x></x>". Each level costs seven bytes.
    return QByteArray("<x>").repeated(levels) + QByteArray("</x>").repeated(levels);
}

// An entity that grows tenfold at each of nine steps: ten billion characters.
QByteArray entityBomb()
{
    // The text stays small while its expansion does not: e0 has 10 characters, e1 is ten
    // references to e0 and so 100, and e9 reaches 10 to the power of 10.
    QByteArray declarations = "<!ENTITY e0 \"0123456789\">";
    for (int i = 1; i <= 9; ++i) {
        declarations += "<!ENTITY e" + QByteArray::number(i) + " \"";
        // Each entity refers only to the one before it, so there is no cycle for a parser to
        // reject; only the growth is at issue.
        declarations += ("&e" + QByteArray::number(i - 1) + ";").repeated(10);
        declarations += "\">";
    }
    return "<!DOCTYPE xkbConfigRegistry [" + declarations + "]>";
}

} // namespace

// Qt Test finds the tests among the private slots and pairs a slot with the one of the same name
// ending in _data, so both must be renamed together.
class TestKeyboardLayout final : public QObject
{
    Q_OBJECT

private slots:
    void layoutLanguageTagIsTheFirstListedLanguage_data();
    void layoutLanguageTagIsTheFirstListedLanguage();
    void keyboardLayoutTagIsTwoSpacesWithoutAnActiveLayout_data();
    void keyboardLayoutTagIsTwoSpacesWithoutAnActiveLayout();
    void layoutFromRulesNamesPicksTheGroupsEntry_data();
    void layoutFromRulesNamesPicksTheGroupsEntry();
    void registryLanguageCodeReadsTheFilesAsTheRegistryLibrary_data();
    void registryLanguageCodeReadsTheFilesAsTheRegistryLibrary();
    void registryFilesThatAreNoFilesAreSkippedWithoutWaiting_data();
    void registryFilesThatAreNoFilesAreSkippedWithoutWaiting();
    void registryDocumentsBeyondTheBoundsAreSkipped_data();
    void registryDocumentsBeyondTheBoundsAreSkipped();
    void registryFilesFollowTheIncludePathsSystemFirst();
    void installedRegistryGivesTheRegistryLibrarysLanguages();
};

// Expected tags follow the layout registry installed with the system's keyboard data.
void TestKeyboardLayout::layoutLanguageTagIsTheFirstListedLanguage_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("tag");

    QTest::newRow("English (US)") << "us"
                                  << ""
                                  << "EN";
    QTest::newRow("German") << "de"
                            << ""
                            << "DE";
    QTest::newRow("Russian") << "ru"
                             << ""
                             << "RU";
    QTest::newRow("French") << "fr"
                            << ""
                            << "FR";
    // The layout is named after a country and the tag after a language: "jp" gives JA and "cn"
    // below gives ZH. Merely putting the layout's name in capitals would pass the rows above but
    // fail here.
    QTest::newRow("Japanese") << "jp"
                              << ""
                              << "JA";
    QTest::newRow("Chinese") << "cn"
                             << ""
                             << "ZH";
    QTest::newRow("Esperanto") << "epo"
                               << ""
                               << "EO";
    // Switzerland lists German before Swiss German; India lists Hindi first.
    QTest::newRow("first of several languages") << "ch"
                                                << ""
                                                << "DE";
    QTest::newRow("first of many languages") << "in"
                                             << ""
                                             << "HI";
    QTest::newRow("variant with its own language") << "us"
                                                   << "rus"
                                                   << "RU";
    QTest::newRow("variant in the base layout's language") << "de"
                                                           << "nodeadkeys"
                                                           << "DE";
    // Only the variant may be unknown. An unknown layout has nothing to fall back on and gives the
    // blank tag, as the rows further down expect.
    QTest::newRow("unknown variant takes the base layout") << "de"
                                                           << "zz-nonexistent"
                                                           << "DE";
    // Cherokee and Hawaiian have only three-letter codes.
    QTest::newRow("no two-letter code") << "us"
                                        << "chr"
                                        << "CH";
    QTest::newRow("no two-letter code, second") << "us"
                                                << "haw"
                                                << "HA";
    // Dari ("drs") is not a language the locale data knows.
    QTest::newRow("code unknown to the locale data") << "af"
                                                     << ""
                                                     << "DR";
    QTest::newRow("layout listing no language") << "brai"
                                                << "" << noTag;
    QTest::newRow("unknown layout") << "zz-nonexistent"
                                    << "" << noTag;
    QTest::newRow("empty layout") << ""
                                  << "" << noTag;
    // A variant alone is not enough, even one that exists under several layouts.
    QTest::newRow("empty layout with a variant") << ""
                                                 << "nodeadkeys" << noTag;
    QTest::newRow("layout names are case-sensitive") << "US"
                                                     << "" << noTag;
    QTest::newRow("non-ASCII layout") << QStringLiteral("рус") << "" << noTag;
    // The tag look-up takes the layout as a whole name. Splitting "us(rus)" into layout and
    // variant belongs to layoutFromRulesNames, which has its own rows for it.
    QTest::newRow("variant written into the layout") << "us(rus)"
                                                     << "" << noTag;
}

void TestKeyboardLayout::layoutLanguageTagIsTheFirstListedLanguage()
{
    QFETCH(QString, layout);
    QFETCH(QString, variant);
    QFETCH(QString, tag);

    QCOMPARE(layoutLanguageTag(KeyboardLayout{layout, variant}), tag);

    // The indicator shows the same for the active layout, and asks the desktop again at
    // every refresh: the program never watches for switches itself.
    LayoutDesktop desktop(LayoutDesktop::Answer::Layout, KeyboardLayout{layout, variant});
    // Every call must reach the desktop: an answer remembered from the first call would leave the
    // count at 1.
    QCOMPARE(KeyboardLayoutTag(desktop.query()), tag);
    QCOMPARE(KeyboardLayoutTag(desktop.query()), tag);
    QCOMPARE(desktop.asked, 2);
}

void TestKeyboardLayout::keyboardLayoutTagIsTwoSpacesWithoutAnActiveLayout_data()
{
    QTest::addColumn<LayoutDesktop::Answer>("answer");

    QTest::newRow("no layout found") << LayoutDesktop::Answer::Nothing;
    QTest::newRow("desktop fails") << LayoutDesktop::Answer::Failure;
}

void TestKeyboardLayout::keyboardLayoutTagIsTwoSpacesWithoutAnActiveLayout()
{
    QFETCH(LayoutDesktop::Answer, answer);

    LayoutDesktop desktop(answer);
    // For Failure this also shows that the exception stops inside KeyboardLayoutTag; one that
    // escaped would fail the test.
    QCOMPARE(KeyboardLayoutTag(desktop.query()), noTag);
    // A failed question is not repeated within the same call.
    QCOMPARE(desktop.asked, 1);
}

void TestKeyboardLayout::layoutFromRulesNamesPicksTheGroupsEntry_data()
{
    QTest::addColumn<QByteArray>("names");
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("variant");

    // The fields are rules, model, layouts, variants and options, in that order. The group counts
    // from zero into the comma-separated layouts, so group 2 of "us,de,ru" is "ru".
    const QByteArray threeGroups =
        rulesNames({"evdev", "pc105", "us,de,ru", "", "grp:alt_shift_toggle"});
    QTest::newRow("first group") << threeGroups << 0 << true << "us"
                                 << "";
    QTest::newRow("second group") << threeGroups << 1 << true << "de"
                                  << "";
    QTest::newRow("last group") << threeGroups << 2 << true << "ru"
                                << "";
    // Valid groups here are 0 to 2. Group 3 gives nothing; it neither wraps round to "us" nor
    // stops at "ru".
    QTest::newRow("group past the list") << threeGroups << 3 << false << ""
                                         << "";
    QTest::newRow("negative group") << threeGroups << -1 << false << ""
                                    << "";

    // Variants belong to layouts by position. In ",nodeadkeys" entry 0 is empty, entry 1 goes with
    // "de", and "ru" at 2 has no entry, which means no variant rather than no layout.
    const QByteArray variants = rulesNames({"evdev", "pc105", "us,de,ru", ",nodeadkeys", ""});
    QTest::newRow("group without variant") << variants << 0 << true << "us"
                                           << "";
    QTest::newRow("group with variant") << variants << 1 << true << "de"
                                        << "nodeadkeys";
    QTest::newRow("variant list shorter than layouts") << variants << 2 << true << "ru"
                                                       << "";

    QTest::newRow("single layout")
        << rulesNames({"evdev", "pc105", "jp", "", ""}) << 0 << true << "jp"
        << "";
    // Splitting at the commas leaves a space before the second entries, which has to be trimmed
    // from layout and variant alike.
    QTest::newRow("spaces around entries")
        << rulesNames({"evdev", "pc105", "us, de", "intl, nodeadkeys", ""}) << 1 << true << "de"
        << "nodeadkeys";
    // Four ended fields are enough, because the layout and variant do not depend on the options.
    QTest::newRow("options field missing")
        << rulesNames({"evdev", "pc105", "us,de", ""}) << 1 << true << "de"
        << "";
    // The variant list ",neo" is empty for group 0, so the "intl" in the layout entry stands; for
    // group 1 it says "neo", which replaces "nodeadkeys".
    const QByteArray inlineVariants =
        rulesNames({"evdev", "pc105", "us(intl),de(nodeadkeys)", ",neo", ""});
    QTest::newRow("variant inside the layout entry") << inlineVariants << 0 << true << "us"
                                                     << "intl";
    QTest::newRow("variant list wins over the layout entry") << inlineVariants << 1 << true << "de"
                                                             << "neo";
    // The empty entry keeps its place: group 1 gives nothing and does not move on to "ru".
    QTest::newRow("empty entry for the group")
        << rulesNames({"evdev", "pc105", "us,,ru", "", ""}) << 1 << false << ""
        << "";
    QTest::newRow("empty layout field")
        << rulesNames({"evdev", "pc105", "", "", ""}) << 0 << false << ""
        << "";
    QTest::newRow("empty property") << QByteArray() << 0 << false << ""
                                    << "";
    // The length has to be given, since a plain C string would end at the first NUL. 5+1+5+1+5
    // makes 17 bytes, which leaves the layouts "us,de" without a NUL of their own, and an
    // unfinished field is not used.
    QTest::newRow("layout field not ended")
        << QByteArray("evdev\0pc105\0us,de", 17) << 0 << false << ""
        << "";
    QTest::newRow("no NUL bytes at all") << QByteArray("us,de,ru") << 0 << false << ""
                                         << "";
}

void TestKeyboardLayout::layoutFromRulesNamesPicksTheGroupsEntry()
{
    QFETCH(QByteArray, names);
    QFETCH(int, group);
    QFETCH(bool, found);
    QFETCH(QString, layout);
    QFETCH(QString, variant);

    const std::optional<KeyboardLayout> result = layoutFromRulesNames(names, group);
    // Checked before the contents, so that in rows expecting nothing the empty layout and variant
    // columns are never compared.
    QCOMPARE(result.has_value(), found);
    if (result) {
        QCOMPARE(result->layout, layout);
        QCOMPARE(result->variant, variant);
    }
}

// Fixture registries: base.xml repeats layout "aa" and lists languages in every way
// the format allows, extras.xml adds to it as the extra rules do.
void TestKeyboardLayout::registryLanguageCodeReadsTheFilesAsTheRegistryLibrary_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("code");

    const QStringList base = {"base.xml"};
    // The order matters: files are read from first to last, and the first entry of a name decides
    // its languages.
    const QStringList both = {"base.xml", "extras.xml"};
    QTest::newRow("the layout's first language") << base << "aa"
                                                 << ""
                                                 << "eng";
    QTest::newRow("a variant's own language") << base << "aa"
                                              << "own"
                                              << "rus";
    QTest::newRow("a variant without a list takes the layout's") << base << "aa"
                                                                 << "inherits"
                                                                 << "eng";
    QTest::newRow("a variant with an empty list takes the layout's") << base << "aa"
                                                                     << "empty"
                                                                     << "eng";
    // Repeated variants follow the same rule as repeated layouts: the earlier entry gives the
    // language.
    QTest::newRow("the first variant of a name wins") << base << "aa"
                                                      << "twice"
                                                      << "deu";
    QTest::newRow("an unknown variant takes the layout's") << base << "aa"
                                                           << "zz"
                                                           << "eng";
    QTest::newRow("codes that are not three letters do not count") << base << "bad"
                                                                   << ""
                                                                   << "spa";
    QTest::newRow("a layout listing no language") << base << "none"
                                                  << ""
                                                  << "";
    QTest::newRow("a variant of a layout listing none") << base << "none"
                                                        << "own"
                                                        << "fin";
    QTest::newRow("the first layout of a name gives the languages") << both << "aa"
                                                                    << ""
                                                                    << "eng";
    // Only base.xml is read here, so the variant comes from the second "aa" within that one file.
    // That entry's variants count although its own languages do not.
    QTest::newRow("a later layout of the name adds variants") << base << "aa"
                                                              << "later"
                                                              << "swe";
    QTest::newRow("variants from the extra rules") << both << "aa"
                                                   << "extra"
                                                   << "kor";
    // The fallback goes to the first "aa" read, the one in base.xml, even though the variant
    // itself stands in the later file.
    QTest::newRow("an extra variant without a list takes the first layout's") << both << "aa"
                                                                              << "extrainherits"
                                                                              << "eng";
    QTest::newRow("a layout only in the extra rules") << both << "cc"
                                                      << ""
                                                      << "ukr";
    QTest::newRow("models and options are no layouts") << base << "us"
                                                       << ""
                                                       << "";
    QTest::newRow("an option group is no layout") << base << "zz"
                                                  << ""
                                                  << "";
    QTest::newRow("names are compared exactly") << both << "AA"
                                                << ""
                                                << "";
    // The variant "own" exists under two layouts of base.xml, yet without a layout name it is not
    // searched for.
    QTest::newRow("an empty layout") << both << ""
                                     << "own"
                                     << "";
    QTest::newRow("a missing file is skipped") << QStringList{"missing.xml", "base.xml"} << "aa"
                                               << ""
                                               << "eng";
    QTest::newRow("a file that is not well-formed counts for nothing")
        << QStringList{"broken.xml", "extras.xml"} << "cc"
        << ""
        << "ukr";
    QTest::newRow("a file that is not XML is skipped")
        << QStringList{"garbage.xml", "base.xml"} << "aa"
        << ""
        << "eng";
    QTest::newRow("a file of another kind is skipped")
        << QStringList{"otherroot.xml", "base.xml"} << "aa"
        << ""
        << "eng";
    QTest::newRow("no files") << QStringList() << "aa"
                              << ""
                              << "";
}

void TestKeyboardLayout::registryLanguageCodeReadsTheFilesAsTheRegistryLibrary()
{
    QFETCH(QStringList, files);
    QFETCH(QString, layout);
    QFETCH(QString, variant);
    QFETCH(QString, code);

    // The loop changes the fetched list in place, turning bare names into full paths.
    // TARVOLIN_FIXTURES must be a string literal, as it is joined to the text after it at compile
    // time.
    for (QString &file : files)
        file = QStringLiteral(TARVOLIN_FIXTURES "/registry/") + file;
    QCOMPARE(registryLanguageCode(files, layout, variant), code);
}

// Anything may stand where the user's registry is expected. What is no regular file is
// skipped without being read, the FIFO without waiting for a writer that never comes,
// and the look-up goes on to the next file.
void TestKeyboardLayout::registryFilesThatAreNoFilesAreSkippedWithoutWaiting_data()
{
    QTest::addColumn<SpecialFile>("kind");

    QTest::newRow("FIFO") << SpecialFile::Fifo;
    // The rows with links ask for a decision on what the link leads to, as the link itself says
    // nothing about whether a read would block.
    QTest::newRow("link to a FIFO") << SpecialFile::LinkToFifo;
    QTest::newRow("directory") << SpecialFile::Directory;
    QTest::newRow("socket") << SpecialFile::Socket;
    // Unlike the FIFO this one is always ready to be read but never ends, so avoiding a blocking
    // open would not be enough.
    QTest::newRow("link to /dev/zero") << SpecialFile::LinkToDevZero;
    QTest::newRow("link to /dev/null") << SpecialFile::LinkToDevNull;
}

void TestKeyboardLayout::registryFilesThatAreNoFilesAreSkippedWithoutWaiting()
{
    QFETCH(SpecialFile, kind);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString special = dir.filePath(QStringLiteral("evdev.xml"));
    QVERIFY(makeSpecialFile(kind, special));
    // The special file comes first, so the answer can come from base.xml only after it has been
    // passed over.
    const QStringList files = {special, QStringLiteral(TARVOLIN_FIXTURES "/registry/base.xml")};

    const std::optional<QString> code =
        registryLanguageCodeWithin(std::chrono::seconds(5), files, QStringLiteral("aa"));
    // On failure this returns from the test, so the optional is only dereferenced when it holds an
    // answer.
    QVERIFY2(code, "no answer within 5 seconds");
    QCOMPARE(*code, QStringLiteral("eng"));
}

// A document of the user's own that lists layout "aa" in Georgian, read before the
// fixture base.xml, which lists it in English: "kat" when the document counts, "eng"
// when it is skipped. A DTD or an external entity always names the FIFO beside it, which
// a reader that fetched it would wait on for ever.
void TestKeyboardLayout::registryDocumentsBeyondTheBoundsAreSkipped_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("code");

    const QByteArray own = registryOfOwn();
    QTest::newRow("within the bounds") << own << "kat";

    // White space after the root element is allowed in XML, so the padding changes the size and
    // nothing else.
    QByteArray atCap = own;
    atCap.append(MaxRegistryFileBytes - atCap.size(), ' ');
    QTest::newRow("as large as allowed") << atCap << "kat";
    QTest::newRow("one byte larger") << atCap + ' ' << "eng";

    // The root counts as one level, the layouts sit at the level below.
    QTest::newRow("nested as deep as allowed")
        << registryOfOwn({}, nested(MaxRegistryDepth - 1)) << "kat";
    // The root adds one level: with a bound of 10, nine nested elements reach level 10 and still
    // count, while ten reach level 11.
    QTest::newRow("nested one deeper") << registryOfOwn({}, nested(MaxRegistryDepth)) << "eng";
    // At seven bytes a level this is about 3.5 million bytes, so that the depth and not the size
    // has to rule it out.
    QTest::newRow("nested half a million deep, within the size")
        << registryOfOwn({}, nested(500'000)) << "eng";

    QTest::newRow("entity bomb") << registryOfOwn(entityBomb(), "<x>&e9;</x>") << "eng";
    // The declaration alone rules the document out, without waiting for the entity to be used.
    QTest::newRow("entity declared and never used") << registryOfOwn(entityBomb()) << "eng";
    // This entity is harmless and would expand to "aa". A reader that expanded it would answer
    // "kat", so "eng" shows that the whole document was skipped.
    QTest::newRow("entity of its own")
        << registryOfOwn("<!DOCTYPE xkbConfigRegistry [<!ENTITY n \"aa\">]>", {}, "&n;") << "eng";
    QTest::newRow("external entity")
        << registryOfOwn("<!DOCTYPE xkbConfigRegistry [<!ENTITY n SYSTEM \"dtd.fifo\">]>", {},
                         "aa&n;")
        << "eng";
    // The entity is not declared in the document itself; only reading the DTD could supply it.
    QTest::newRow("entity of an external DTD")
        << registryOfOwn("<!DOCTYPE xkbConfigRegistry SYSTEM \"dtd.fifo\">", {}, "aa&n;") << "eng";
    // Every real registry names its DTD ("xkb.dtd"); naming it is no fault.
    QTest::newRow("external DTD, never read")
        << registryOfOwn("<!DOCTYPE xkbConfigRegistry SYSTEM \"dtd.fifo\">") << "kat";
    // Decimal 97 and hexadecimal 61 are both the letter "a", so the name reads "aa". Such
    // references need no declaration and must go on working while entities are refused.
    QTest::newRow("character references are no entities")
        << registryOfOwn({}, {}, "&#97;&#x61;") << "kat";
}

void TestKeyboardLayout::registryDocumentsBeyondTheBoundsAreSkipped()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, code);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The documents name "dtd.fifo" without a folder, so the FIFO must stand next to evdev.xml for
    // a reader that resolved the name to run into it.
    QVERIFY(makeFifo(dir.filePath(QStringLiteral("dtd.fifo"))));
    const QString own = dir.filePath(QStringLiteral("evdev.xml"));
    QFile file(own);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(document), document.size());
    // Closing writes out what QFile still buffers; otherwise the child could read a document that
    // is cut short.
    file.close();
    const QStringList files = {own, QStringLiteral(TARVOLIN_FIXTURES "/registry/base.xml")};

    const std::optional<QString> answer =
        registryLanguageCodeWithin(std::chrono::seconds(5), files, QStringLiteral("aa"));
    QVERIFY2(answer, "no answer within 5 seconds");
    QCOMPARE(*answer, code);

    // The same bytes already read give the same answer.
    QFile base(QStringLiteral(TARVOLIN_FIXTURES "/registry/base.xml"));
    // This second look-up runs in the test's own process without a time limit. It is reached only
    // after the child has answered, so a reader that hangs on the document shows up above first.
    QVERIFY(base.open(QIODevice::ReadOnly));
    QCOMPARE(registryDocumentsLanguageCode({document, base.readAll()}, QStringLiteral("aa"), {}),
             code);
}

// The registry library reads the include paths from the last to the first: the
// system's keyboard data, the extra path, then ~/.xkb and $XDG_CONFIG_HOME/xkb.
// Paths that are no directory are left out.
void TestKeyboardLayout::registryFilesFollowTheIncludePathsSystemFirst()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder "none" used below is deliberately not created.
    for (const char *path : {"root", "extra", "home/.xkb", "config/xkb"})
        QVERIFY(QDir(dir.path()).mkpath(QString::fromLatin1(path)));
    // Both lists are declared outside the block, so that the real environment is back before any
    // comparison can end the test.
    QStringList withoutExtra;
    QStringList all;
    {
        // Each override needs a name: an unnamed temporary would be destroyed at the end of its
        // own statement and put the old value back before the files are listed.
        const EnvironmentOverride root("XKB_CONFIG_ROOT", dir.filePath(QStringLiteral("root")));
        const EnvironmentOverride extra("XKB_CONFIG_EXTRA_PATH",
                                        dir.filePath(QStringLiteral("none")));
        const EnvironmentOverride home("HOME", dir.filePath(QStringLiteral("home")));
        const EnvironmentOverride config("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")));
        withoutExtra = layoutRegistryFiles();
        // Set directly while the override is still alive, which remembers the value from before
        // the test and restores that one, not "none".
        qputenv("XKB_CONFIG_EXTRA_PATH", QFile::encodeName(dir.filePath(QStringLiteral("extra"))));
        all = layoutRegistryFiles();
    }

    QStringList expected;
    for (const char *path : {"root", "extra", "home/.xkb", "config/xkb"}) {
        const QString rules = dir.filePath(QString::fromLatin1(path)) + QStringLiteral("/rules/");
        // Each folder gives its main file and then its extras. No "rules" folder was ever made, so
        // the paths are expected whether or not the files exist; the look-up skips missing ones
        // itself.
        expected << rules + QStringLiteral("evdev.xml")
                 << rules + QStringLiteral("evdev.extras.xml");
    }
    QCOMPARE(all, expected);
    // Of the eight entries, 2 and 3 belong to the extra path. Once entry 2 is gone the other moves
    // into its place, hence the same index twice.
    expected.removeAt(2);
    expected.removeAt(2);
    QCOMPARE(withoutExtra, expected);
}

// Every layout and variant of the installed keyboard data, looked up through the stream
// reader, against what libxkbregistry itself makes of the same files: the first code of
// the first entry of a name, a variant without one taking its layout's.
void TestKeyboardLayout::installedRegistryGivesTheRegistryLibrarysLanguages()
{
#ifndef TARVOLIN_HAVE_XKBREGISTRY
    QSKIP("built without libxkbregistry-dev");
#else
    // Lets unique_ptr release the context on every way out, including a failed check below.
    struct ContextDeleter
    {
        void operator()(rxkb_context *context) const { rxkb_context_unref(context); }
    };
    // The exotic rules are the extras files, which layoutRegistryFiles lists too; without them the
    // two sides would not cover the same layouts.
    const std::unique_ptr<rxkb_context, ContextDeleter> context(
        rxkb_context_new(RXKB_CONTEXT_LOAD_EXOTIC_RULES));
    QVERIFY(context);
    rxkb_context_set_log_level(context.get(), RXKB_LOG_LEVEL_CRITICAL);
    QVERIFY(rxkb_context_parse_default_ruleset(context.get()));

    using Key = std::pair<QString, QString>;
    // The list keeps the names in the library's order, while the hash finds a layout's own entry
    // when a variant needs it.
    QList<Key> entries;
    QHash<Key, QString> firstCodes;
    // The layouts belong to the context and are not released here.
    for (rxkb_layout *layout = rxkb_layout_first(context.get()); layout;
         layout = rxkb_layout_next(layout)) {
        // A plain layout has no variant and the library returns null for it, which fromUtf8 turns
        // into an empty string. The fallback below finds the plain layout under that same key.
        const Key key{QString::fromUtf8(rxkb_layout_get_name(layout)),
                      QString::fromUtf8(rxkb_layout_get_variant(layout))};
        if (firstCodes.contains(key))
            continue;
        rxkb_iso639_code *first = rxkb_layout_get_iso639_first(layout);
        const QString code =
            first ? QString::fromUtf8(rxkb_iso639_code_get_code(first)) : QString();
        // An entry without a usable code is stored as empty and not left out, so it still counts
        // as the first of its name.
        firstCodes.insert(key, code.size() == 3 ? code : QString());
        entries.append(key);
    }
    // Guards against an empty or tiny registry, with which the loop below would pass while
    // comparing next to nothing.
    QVERIFY(entries.size() > 100);

    const QStringList files = layoutRegistryFiles();
    for (const Key &key : std::as_const(entries)) {
        QString expected = firstCodes.value(key);
        // If the layout has no code either, or is not known on its own, the expected value stays
        // empty.
        if (expected.isEmpty())
            expected = firstCodes.value(Key{key.first, QString()});
        QCOMPARE(registryLanguageCode(files, key.first, key.second), expected);
    }
#endif
}

// Runs the tests without creating an application object, so nothing above may rely on an event
// loop.
QTEST_APPLESS_MAIN(TestKeyboardLayout)
#include "tst_keyboardlayout.moc"
