// SPDX-License-Identifier: GPL-3.0-or-later
// Gives acting pictures a button's accessible interface: a label would be read as
// static text, and a picture without text as nothing at all.
#include "shell/widgets/picture_button.h"

#include <QAccessibleWidget>

namespace shell {

namespace {

// Lets a picture be worked by mouse, keyboard and screen reader through one signal. The first
// button built installs a factory that wraps buttons in this interface; its press action calls
// click(), which emits the same clicked signal that ClickableLabel emits for the mouse and the
// keys.
class PictureButtonAccessible : public QAccessibleWidget {
public:
    explicit PictureButtonAccessible(PictureButton* button) : QAccessibleWidget(button, QAccessible::Button) { }

    QString text(QAccessible::Text kind) const override {
        // Only the accessible name is used, so a button without one has no name to be read.
        if (kind == QAccessible::Name) return widget()->accessibleName();
        return QAccessibleWidget::text(kind);
    }

    // The press action is offered before the inherited ones; doAction() must handle whatever is
    // added here.
    QStringList actionNames() const override { return QStringList(pressAction()) + QAccessibleWidget::actionNames(); }

    void doAction(const QString& action) override {
        if (action == pressAction())
            static_cast<PictureButton*>(widget())->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* pictureButtonAccessible(const QString& className, QObject* object) {
    if (className != QLatin1StringView(PictureButton::staticMetaObject.className())) return nullptr;
    return new PictureButtonAccessible(static_cast<PictureButton*>(object));
}

}  // namespace

PictureButton::PictureButton(QWidget* parent) : ClickableLabel(QString(), parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(pictureButtonAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // Focus by Tab or by a click; without it the inherited key handling and focus frame would not
    // come into play.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

PictureButton::~PictureButton() = default;

void PictureButton::click() { emit clicked(); }

}  // namespace shell
