#include "ui/kit/toolkit.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tovan::kit {

struct Toolkit::State {
    State(int count, char** values) : argc(count), application(argc, values) {}

    int argc;
    QApplication application;
    // The toolkit's own texts (the file dialog's buttons and labels) in
    // Japanese, as every text of the program is, whatever the user's locale.
    // Without the translation file they stay English.
    QTranslator toolkit_texts;
};

Toolkit::Toolkit(int argc, char** argv) : state_(std::make_unique<State>(argc > 0 ? 1 : 0, argv))
{
    if (state_->toolkit_texts.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&state_->toolkit_texts);
}

Toolkit::~Toolkit() = default;

}  // namespace tovan::kit
