/*
 * Replaces Qt's accessible view of kit dialogs with one that counts, fetches and finds only shown
 * child controls. A factory registered with QAccessible picks out the dialogs. Child numbers are
 * worked out afresh on each query, so they shift when a control is shown or hidden.
 */
#include "ui/kit/qt/dialog_accessible.h"

#include <QAccessibleWidget>
#include <QList>
#include <QWidget>

#include "ui/kit/qt/dialog_widget.h"

namespace tovan::kit {

namespace {

class DialogAccessible : public QAccessibleWidget {
public:
    explicit DialogAccessible(QWidget* dialog) : QAccessibleWidget(dialog, QAccessible::Dialog) {}

    int childCount() const override { return static_cast<int>(shown_children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = shown_children();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index])
                                                     : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // A null child, or one whose object is no widget or is not shown, gives -1.
        return child ? static_cast<int>(shown_children().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

private:
    // Child controls not hidden; windows of their own (menus, owned
    // dialogs) are theirs to show.
    QList<QWidget*> shown_children() const
    {
        QList<QWidget*> shown;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && !child->isWindow() && !child->isHidden())
                shown.append(child);
        }
        return shown;
    }
};

QAccessibleInterface* dialog_accessible(const QString&, QObject* object)
{
    auto* dialog = dynamic_cast<DialogWidget*>(object);
    // Null leaves the object to Qt's other factories.
    return dialog ? new DialogAccessible(dialog) : nullptr;
}

}  // namespace

void install_dialog_accessible()
{
    // The static's initialiser runs once, so later calls do not register the factory again.
    static const bool installed = (QAccessible::installFactory(dialog_accessible), true);
    static_cast<void>(installed);
}

}  // namespace tovan::kit
