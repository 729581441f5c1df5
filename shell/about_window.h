// The About window TForm5: name, version, copyright and a link to the product page.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace shell {

class ClickableLabel;

class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
    ~TForm5() override;

    // The product page the link opens.
    static QString productAddress();

    // Centres the window over `owner` (wherever it was moved before) and shows it
    // modally; returns when it is closed.
    void showCentredOver(QWidget* owner);

    void Label4Click();
    void Label4MouseEnter();
    void Label4MouseLeave();
    void Button7Click();

    QFrame* AboutCard = nullptr;
    QLabel* Image4 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    ClickableLabel* Label4 = nullptr;
    QFrame* Bevel1 = nullptr;
    QPushButton* Button7 = nullptr;

protected:
    // Key presses reach the window before its controls: any typed character closes it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool FormKeyPress(QKeyEvent* event);
};

}  // namespace shell
