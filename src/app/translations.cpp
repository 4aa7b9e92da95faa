// SPDX-License-Identifier: GPL-3.0-or-later
#include "translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// "de-DE" and "de_DE" name the same language; the .qm files use "_".
QString FileLanguage(const QString& language)
{
    QString name = language;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    return name;
}

// Whether the texts as written serve this language.
bool Untranslated(const QString& language)
{
    return language == QLatin1String("C") || language == QLatin1String("POSIX") ||
           language.startsWith(QLatin1String("C.")) || QLocale(language).language() == QLocale::English;
}

// The translation of prefix for the language (or, for "de_AT", of "de") in
// folder; the language of the file found, empty when none.
QString LoadFrom(QTranslator& translator, const QString& prefix, const QString& language, const QString& folder)
{
    QString name = FileLanguage(language);
    while (!name.isEmpty()) {
        const QString file = QDir(folder).filePath(prefix + name + QStringLiteral(".qm"));
        if (QFileInfo::exists(file) && translator.load(file)) {
            return name;
        }
        const qsizetype cut = name.lastIndexOf(QLatin1Char('_'));
        // Each pass drops the last "_" part, so "pt_BR" tries sortiva_pt_BR.qm and then
        // sortiva_pt.qm. A name with no "_" after its first character ends the search with an
        // empty name.
        name = cut > 0 ? name.left(cut) : QString();
    }
    return {};
}

}  // namespace

AppTranslations::AppTranslations(const QStringList& languages, const QStringList& folders, const QString& qtFolder)
{
    for (const QString& language : languages) {
        // An English or C locale earlier in the list stops the search before any later language is
        // tried. Returning leaves language_ empty, so no translator is installed.
        if (Untranslated(language)) {
            return;
        }
        auto app = std::make_unique<QTranslator>();
        for (const QString& folder : folders) {
            // language_ is overwritten for each folder, so it stays empty only when every folder
            // fails for this language.
            language_ = LoadFrom(*app, QStringLiteral("sortiva_"), language, folder);
            if (!language_.isEmpty()) {
                break;
            }
        }
        if (language_.isEmpty()) {
            continue;
        }
        // The translator is kept and installed only once a file has loaded; otherwise it is
        // discarded and the next language is tried.
        app_ = std::move(app);
        QCoreApplication::installTranslator(app_.get());
        auto qt = std::make_unique<QTranslator>();
        // Qt's translation is looked up under the name that matched the program's. For "de_AT"
        // falling back to "de", the lookup starts at qtbase_de.
        if (!LoadFrom(*qt, QStringLiteral("qtbase_"), language_, qtFolder).isEmpty()) {
            qt_ = std::move(qt);
            QCoreApplication::installTranslator(qt_.get());
        }
        return;
    }
}

AppTranslations::~AppTranslations()
{
    // The translators are removed in the reverse order of their installation.
    if (qt_) {
        QCoreApplication::removeTranslator(qt_.get());
    }
    if (app_) {
        QCoreApplication::removeTranslator(app_.get());
    }
}

QStringList AppTranslations::UserLanguages()
{
    return QLocale::system().uiLanguages();
}

QStringList AppTranslations::ProgramFolders(const QString& programFolder)
{
    const QDir program(programFolder);
    // cleanPath folds the "..", so a program in /usr/bin looks in /usr/share/sortiva/translations.
    return {program.filePath(QStringLiteral("translations")),
            QDir::cleanPath(program.filePath(QStringLiteral("../share/sortiva/translations")))};
}

QString AppTranslations::QtFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}
