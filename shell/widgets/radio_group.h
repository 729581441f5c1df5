// SPDX-License-Identifier: GPL-3.0-or-later
// A column of radio buttons with one item index, like a radio group box without frame.
#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QRadioButton;

namespace shell {

class RadioGroup : public QWidget {
    Q_OBJECT
public:
    RadioGroup(const QStringList& items, QWidget* parent = nullptr);
    ~RadioGroup() override;

    // The checked item, or -1 when none is.
    int itemIndex() const;
    // Checks item `index`; an index outside the items unchecks all. Emits nothing,
    // so code that sets it runs no handler.
    void setItemIndex(int index);
    QRadioButton* button(int index) const;
    int count() const;

signals:
    // The user picked another item.
    void clicked(int index);

private:
    QButtonGroup* group_;
};

}  // namespace shell
