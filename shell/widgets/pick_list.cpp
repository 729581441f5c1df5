// SPDX-License-Identifier: GPL-3.0-or-later
// Gives pick lists an accessible interface of their own: Qt's names a combo box on
// Linux by its current text, so "Channels" would be read as "stereo".
#include "shell/widgets/pick_list.h"

#include <QAccessibleWidget>

namespace shell {

namespace {

class PickListAccessible : public QAccessibleWidget {
public:
    explicit PickListAccessible(PickList* list) : QAccessibleWidget(list, QAccessible::ComboBox) { }

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
        case QAccessible::Name:
            return list()->accessibleName();
        case QAccessible::Value:
            return list()->currentText();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QStringList actionNames() const override {
        return QStringList(showMenuAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == showMenuAction())
            list()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    PickList* list() const { return static_cast<PickList*>(widget()); }
};

QAccessibleInterface* pickListAccessible(const QString& className, QObject* object) {
    if (className != QLatin1StringView(PickList::staticMetaObject.className())) return nullptr;
    return new PickListAccessible(static_cast<PickList*>(object));
}

}  // namespace

PickList::PickList(QWidget* parent) : QComboBox(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(pickListAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

PickList::~PickList() = default;

}  // namespace shell
