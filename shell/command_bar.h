// SPDX-License-Identifier: GPL-3.0-or-later
// The command bar between the settings panel and the preview bar: the list's buttons,
// the program's picture that opens About, and RENDER.
#pragma once

#include <QGroupBox>
#include <QList>

class QPushButton;

namespace shell {

class ClickableLabel;

class CommandBar : public QGroupBox {
    Q_OBJECT
public:
    // Builds every button at its place.
    explicit CommandBar(QWidget* parent);
    ~CommandBar() override;

    // The controls that take the keyboard, in reading order.
    QList<QWidget*> tabOrder() const;

signals:
    void addFilesRequested();
    void clearListRequested();
    void checkAllRequested();
    void uncheckAllRequested();
    void invertCheckedRequested();
    void checkSelectedRequested();
    void uncheckSelectedRequested();
    void removeSelectedRequested();
    void aboutRequested();
    void renderRequested();

private:
    QPushButton* addFilesButton = nullptr;
    QPushButton* clearListButton = nullptr;
    QPushButton* checkAllButton = nullptr;
    QPushButton* uncheckAllButton = nullptr;
    QPushButton* invertCheckedButton = nullptr;
    QPushButton* checkSelectedButton = nullptr;
    QPushButton* uncheckSelectedButton = nullptr;
    QPushButton* removeSelectedButton = nullptr;
    ClickableLabel* aboutPicture = nullptr;
    QPushButton* renderButton = nullptr;
};

}  // namespace shell
