// Runs the program's start in its fixed order.
#include "shell/program.h"

#include "shell/about_window.h"
#include "shell/progress_dialog.h"
#include "shell/scan_dialog.h"
#include "shell/theme.h"

#include <QApplication>

namespace shell {

Program::Program(QApplication& app, ShellServices services) : app_(app) {
    // Every window shares one font; the style sheet takes it from the application.
    QApplication::setFont(windowFont());
    themeApplied_ = applyTheme(app);
    QApplication::setApplicationName(QStringLiteral("Sonoglyph"));
    QApplication::setApplicationDisplayName(QStringLiteral("Sonoglyph"));
    form1_ = std::make_unique<TForm1>(std::move(services));
    // The other windows belong to the main window, so they stay over it and go with it.
    form3_ = new TForm3(form1_.get());
    form5_ = new TForm5(form1_.get());
    form6_ = new TForm6(form1_.get());
    form1_->setProgressDialog(form3_);
    form1_->setAboutWindow(form5_);
}

Program::~Program() = default;

int Program::run() {
    if (form1_->startFailed()) return 1;
    form1_->show();
    return app_.exec();
}

}  // namespace shell
