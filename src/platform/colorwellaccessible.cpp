// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/colorwellaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QColorDialog>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace Tarvolin {
namespace {

// Qt's private grid class, which its dialog makes twice, basic colours first: 6 rows
// of 8, then 2 rows of 8 custom colours. A cell's colour is number row + column * rows
// of its list, as the dialog paints them.
constexpr char WellClass[] = "QWellArray";
constexpr int WellColumns = 8;
constexpr int BasicRows = 6;
constexpr int CustomRows = 2;

// The defaults describe the basic grid, which is also what wellOf returns for a widget without a
// parent.
struct Well
{
    bool basic = true;
    int rows = BasicRows;
};

// Which of the dialog's two grids the widget is, by their order in the dialog.
Well wellOf(const QWidget *well)
{
    const QWidget *dialog = well->parentWidget();
    if (!dialog)
        return {};
    int index = 0;
    // Counts the grids that come before this one among the dialog's children: none makes it the
    // basic grid, one or more the custom grid.
    for (const QObject *child : dialog->children()) {
        if (child == well)
            break;
        if (child->inherits(WellClass))
            ++index;
    }
    return index == 0 ? Well{true, BasicRows} : Well{false, CustomRows};
}

QColor cellColor(const Well &well, int row, int column)
{
    // Colours run down the columns, while the accessible children run along the rows. Row 2,
    // column 3 is colour 2 + 3 * 6 = 20 of the basic list; row 1, column 3 is colour 1 + 3 * 2 = 7
    // of the custom list.
    const int index = row + column * well.rows;
    return well.basic ? QColor(QColorDialog::standardColor(index))
                      : QColor(QColorDialog::customColor(index));
}

class ColorCellAccessible;

// Follows the grid's current cell, the one the arrow keys move, and tells assistive
// technology of it as the focus while the grid has the keyboard.
class CurrentCellTracker final : public QObject
{
    Q_OBJECT

public:
    explicit CurrentCellTracker(QWidget *well)
        : QObject(well)
        , m_well(well)
    {
        // Connected by signature text because the grid's class is private to Qt: the signal is
        // looked up at run time, so the parameter types must match it exactly.
        connect(well, SIGNAL(currentChanged(int, int)), this, SLOT(setCurrent(int, int)));
    }
    int row() const { return m_row; }
    int column() const { return m_column; }

public slots:
    void setCurrent(int row, int column);

private:
    QWidget *m_well;
    // -1 until the grid first reports a current cell, so that no cell counts as focused before
    // then.
    int m_row = -1;
    int m_column = -1;
};

// The grid: a table of rows × 8 cells.
class ColorWellAccessible final : public QAccessibleWidget
{
public:
    explicit ColorWellAccessible(QWidget *well)
        : QAccessibleWidget(well, QAccessible::Table)
        , m_well(wellOf(well))
    {
        // The tracker belongs to the widget and outlives this interface. An interface made later
        // for the same widget finds it here; a second tracker would announce each move twice.
        if (!well->findChild<CurrentCellTracker *>(QString(), Qt::FindDirectChildrenOnly))
            new CurrentCellTracker(well);
    }
    ~ColorWellAccessible() override
    {
        // Registered interfaces belong to QAccessible, so they are ended by id and not with
        // delete. Without an object of their own, no widget's end would remove them.
        for (const QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
    }
    ColorWellAccessible(const ColorWellAccessible &) = delete;
    ColorWellAccessible &operator=(const ColorWellAccessible &) = delete;

    QString text(QAccessible::Text t) const override
    {
        // A name set on the widget itself goes before these.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return m_well.basic ? QStringLiteral("Basic colours")
                                : QStringLiteral("Custom colours");
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return m_well.rows * WellColumns; }
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

    const Well &well() const { return m_well; }
    QRect cellRect(int row, int column) const
    {
        // Whole pixels only: a basic grid of 230 × 150 has cells of 28 × 25, and the 6 pixels left
        // over at the right belong to no cell. The result is in screen coordinates.
        const int width = widget()->width() / WellColumns;
        const int height = widget()->height() / m_well.rows;
        return QRect(widget()->mapToGlobal(QPoint(column * width, row * height)),
                     QSize(width, height));
    }

private:
    Well m_well;
    // The cells have no object of their own: one interface each, made on first ask and
    // ended with the grid's.
    mutable QHash<int, QAccessible::Id> m_cells;
};

// One cell: named after its colour, selected when it is the dialog's choice.
class ColorCellAccessible final : public QAccessibleInterface
{
public:
    ColorCellAccessible(QWidget *well, int index)
        : m_well(well)
        , m_index(index)
    {}

    // The pointer clears itself when the grid is destroyed, which turns a cell still referred to
    // into an invalid one.
    bool isValid() const override { return !m_well.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_well ? m_well->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_well.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override { return QAccessible::Cell; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !grid())
            return {};
        return spokenColorName(cellColor(grid()->well(), row(), column()));
    }
    QRect rect() const override { return grid() ? grid()->cellRect(row(), column()) : QRect(); }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        state.focusable = true;
        if (m_well) {
            // The dialog's choice is read by property name, again because the class is private. It
            // is apart from the current cell below, which the arrow keys can move without
            // choosing.
            state.selected = m_well->property("selectedRow").toInt() == row() &&
                             m_well->property("selectedColumn").toInt() == column();
            const auto *tracker =
                m_well->findChild<CurrentCellTracker *>(QString(), Qt::FindDirectChildrenOnly);
            state.focused = m_well->hasFocus() && tracker && tracker->row() == row() &&
                            tracker->column() == column();
        }
        return state;
    }

private:
    // The cast holds only while the grid's interface is the one colorWellFactory makes. Null once
    // the widget is gone, so callers test it first.
    ColorWellAccessible *grid() const { return static_cast<ColorWellAccessible *>(parent()); }
    // Undoes row * 8 + column: index 19 is row 2, column 3.
    int row() const { return m_index / WellColumns; }
    int column() const { return m_index % WellColumns; }

    QPointer<QWidget> m_well;
    int m_index;
};

QAccessibleInterface *ColorWellAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // The same index must give the same interface each time, since indexOfChild compares pointers.
    if (const auto kept = m_cells.constFind(index); kept != m_cells.constEnd())
        return QAccessible::accessibleInterface(*kept);
    auto *cell = new ColorCellAccessible(widget(), index);
    m_cells.insert(index, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

int ColorWellAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // Goes through child, so it makes the cells it passes that nobody had asked for yet.
    for (int i = 0; i < childCount(); ++i) {
        if (this->child(i) == child)
            return i;
    }
    return -1;
}

void CurrentCellTracker::setCurrent(int row, int column)
{
    // Kept even without the keyboard focus, so that a cell's state is right when the focus comes
    // later.
    m_row = row;
    m_column = column;
    // A negative position must not reach the index below: row 1, column -1 would give 7, the last
    // cell of row 0.
    if (!m_well->hasFocus() || row < 0 || column < 0)
        return;
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(m_well);
    if (QAccessibleInterface *cell = grid ? grid->child(row * WellColumns + column) : nullptr) {
        QAccessibleEvent focused(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&focused);
    }
}

QAccessibleInterface *colorWellFactory(const QString &className, QObject *object)
{
    if (className != QLatin1String(WellClass) || !object || !object->isWidgetType())
        return nullptr;
    auto *well = static_cast<QWidget *>(object);
    // Only a grid directly inside a colour dialog is taken, because wellOf tells the two apart by
    // the parent's children. Null leaves the widget to Qt's other factories.
    if (!qobject_cast<QColorDialog *>(well->parentWidget()))
        return nullptr;
    return new ColorWellAccessible(well);
}

} // namespace

QString spokenColorName(const QColor &color)
{
    const QColor hsl = color.toHsl();
    const double lightness = hsl.lightnessF();
    const double saturation = hsl.hslSaturationF();
    QString name;
    // Lightness is tested first, then saturation: near black, white or grey the hue says little.
    // For example, #800000 has lightness 0.25, full saturation and hue 0, and becomes "dark red,
    // #800000".
    if (lightness < 0.08) {
        name = QStringLiteral("black");
    } else if (lightness > 0.95) {
        name = QStringLiteral("white");
    } else if (saturation < 0.15) {
        name = QStringLiteral("grey");
    } else {
        // Never -1 here: a colour without hue has saturation 0 and was named grey above.
        const int hue = hsl.hslHue();
        struct HueName
        {
            int below;
            const char *name;
        };
        // Each entry ends where the next begins, and the first bound above the hue wins: 210
        // passes 200 and is blue. Red stands at both ends because the hue circle closes there; 361
        // catches all hues up to 359.
        static constexpr HueName hues[] = {{15, "red"},     {45, "orange"},   {70, "yellow"},
                                           {160, "green"},  {200, "cyan"},    {255, "blue"},
                                           {290, "purple"}, {335, "magenta"}, {361, "red"}};
        for (const HueName &entry : hues) {
            if (hue < entry.below) {
                name = QString::fromLatin1(entry.name);
                break;
            }
        }
    }
    // Black and white lie beyond the limits below and would otherwise always become "dark black"
    // and "light white".
    if (name != QStringLiteral("black") && name != QStringLiteral("white")) {
        if (lightness < 0.3)
            name.prepend(QStringLiteral("dark "));
        else if (lightness > 0.7)
            name.prepend(QStringLiteral("light "));
    }
    return QStringLiteral("%1, %2").arg(name, color.name().toUpper());
}

void installColorWellAccessibility()
{
    // The static's initializer runs once, so further calls do not install the factory again.
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(&colorWellFactory);
        return true;
    }();
}

} // namespace Tarvolin

#include "colorwellaccessible.moc"
