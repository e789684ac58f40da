#include "windowaccessible.h"

#include "label.h"
#include "mainwindow.h"
#include "shapebox.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace ui {

namespace {

// One line of a painted caption column, read as a caption of its own beside its field.
class CaptionLineAccessible final : public QAccessibleInterface
{
public:
    CaptionLineAccessible(Label *label, int line, QAccessibleInterface *frame)
        : m_label(label)
        , m_line(line)
        , m_frame(frame)
    { }

    bool isValid() const override { return !m_label.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_frame->window(); }
    QAccessibleInterface *parent() const override { return m_frame; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return {};
        return m_label->lines().value(m_line);
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QPoint origin = m_label->mapToGlobal(QPoint(0, m_line * m_label->linePitch()));
        return QRect(origin, QSize(m_label->width(), m_label->linePitch()));
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !isValid() || !m_label->isVisible();
        return state;
    }

private:
    QPointer<Label> m_label;
    int m_line;
    QAccessibleInterface *m_frame;
};

// The settings frame reads its units in the order they stand on the screen, top to bottom and
// left to right, whatever order they were made in; its caption column reads as one caption a
// line, each beside its field.
class ScreenOrderAccessible final : public QAccessibleWidget
{
public:
    explicit ScreenOrderAccessible(ShapeBox *frame)
        : QAccessibleWidget(frame, QAccessible::Grouping)
    { }

    ~ScreenOrderAccessible() override
    {
        for (const auto &[label, captions] : m_captions)
            for (QAccessibleInterface *caption : captions)
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(caption));
    }

    int childCount() const override { return int(items().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const std::vector<QAccessibleInterface *> all = items();
        return index >= 0 && index < int(all.size()) ? all[size_t(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const std::vector<QAccessibleInterface *> all = items();
        const auto found = std::find(all.begin(), all.end(), child);
        return found == all.end() ? -1 : int(found - all.begin());
    }

private:
    // The captions of a label, made once and kept while the frame's interface lives.
    const std::vector<QAccessibleInterface *> &captionsOf(Label *label) const
    {
        for (const auto &[known, captions] : m_captions)
            if (known == label)
                return captions;
        std::vector<QAccessibleInterface *> captions;
        const QStringList lines = label->lines();
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).trimmed().isEmpty())
                continue;
            auto *caption
                = new CaptionLineAccessible(label, i, const_cast<ScreenOrderAccessible *>(this));
            QAccessible::registerAccessibleInterface(caption);
            captions.push_back(caption);
        }
        m_captions.emplace_back(label, std::move(captions));
        return m_captions.back().second;
    }

    std::vector<QAccessibleInterface *> items() const
    {
        std::vector<QAccessibleInterface *> all;
        for (QObject *object : widget()->children()) {
            auto *unit = qobject_cast<QWidget *>(object);
            if (!unit || unit->isWindow())
                continue;
            auto *label = qobject_cast<Label *>(unit);
            if (label && label->property(CaptionColumnProperty).toBool()) {
                const auto &captions = captionsOf(label);
                all.insert(all.end(), captions.begin(), captions.end());
            } else if (QAccessibleInterface *item = QAccessible::queryAccessibleInterface(unit)) {
                all.push_back(item);
            }
        }
        // Rows by their middle: a caption and its field, a few pixels apart, share one row.
        constexpr int RowTolerance = 8;
        std::stable_sort(
            all.begin(), all.end(), [](QAccessibleInterface *a, QAccessibleInterface *b) {
                const QRect first = a->rect(), second = b->rect();
                const int rise = second.center().y() - first.center().y();
                if (std::abs(rise) > RowTolerance)
                    return rise > 0;
                return first.x() < second.x();
            });
        return all;
    }

    mutable std::vector<std::pair<Label *, std::vector<QAccessibleInterface *>>> m_captions;
};

// Qt gives a plain top-level widget the role of a client area, which AT-SPI reports as a
// filler; the desktop's readers look for a frame to announce.
QAccessibleInterface *windowAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(MainWindow::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<MainWindow *>(object), QAccessible::Window);
    if (className == QLatin1String("ShapeBox"))
        return new ScreenOrderAccessible(static_cast<ShapeBox *>(object));
    return nullptr;
}

} // namespace

void installWindowAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory(windowAccessible);
        return true;
    }();
    (void)installed;
}

} // namespace ui
