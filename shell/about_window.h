// SPDX-License-Identifier: GPL-3.0-or-later
// The About window: name, version, copyright and a link to the product page.
#pragma once

#include <QDialog>

class QPushButton;

namespace shell {

class ClickableLabel;

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);
    ~AboutWindow() override;

    // The product page the link opens.
    static QString productAddress();

    // Centres the window over `owner` (wherever it was moved before) and shows it
    // modally; returns when it is closed.
    void showCentredOver(QWidget* owner);

protected:
    // Key presses reach the window before its controls: any typed character closes it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openProductPage();
    void underlineLink(bool underline);
    // Clicks OK when `event` types a character (Enter, Escape and Space included); true then.
    bool closeOnTypedKey(QKeyEvent* event);

    ClickableLabel* linkLabel = nullptr;
    QPushButton* okButton = nullptr;
};

}  // namespace shell
