// The program entry's sequence: theme, title, the four windows in order, then the
// message loop until the main window closes.
#pragma once

#include "shell/main_window.h"

class QApplication;

namespace shell {

class TForm3;
class TForm5;
class TForm6;

class Program {
public:
    // Applies the theme (the default look stays when it cannot), sets the title and
    // creates TForm1 (running its start-up), TForm3, TForm5 and TForm6, all hidden.
    Program(QApplication& app, ShellServices services);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Shows the main window and runs the message loop; returns its exit code. After a
    // failed start it returns 1 at once, without showing anything or saving.
    int run();

    bool themeApplied() const { return themeApplied_; }
    TForm1& form1() { return *form1_; }
    TForm3& form3() { return *form3_; }
    TForm5& form5() { return *form5_; }
    TForm6& form6() { return *form6_; }

private:
    QApplication& app_;
    bool themeApplied_ = false;
    std::unique_ptr<TForm1> form1_;
    TForm3* form3_ = nullptr;  // owned by form1_
    TForm5* form5_ = nullptr;
    TForm6* form6_ = nullptr;
};

}  // namespace shell
