// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <QString>
#include <QStringList>

class QTranslator;

// The windows' texts in the user's language: the program's own translation
// (sortiva_LANG.qm) and Qt's for its dialogs and buttons (qtbase_LANG.qm),
// installed into the application while this object lives.
class AppTranslations {
public:
    // languages in the user's order of preference, as QLocale::uiLanguages()
    // gives them ("de-DE", "de", ...). The first one the program has a
    // translation of in one of folders (searched in order) is loaded, with
    // Qt's of the same language from qtFolder. English or C before it means
    // the texts stay as written: a German second choice does not win over
    // an English first one.
    AppTranslations(const QStringList& languages, const QStringList& folders, const QString& qtFolder);
    ~AppTranslations();
    AppTranslations(const AppTranslations&) = delete;
    AppTranslations& operator=(const AppTranslations&) = delete;

    // The language whose translation is loaded ("de", "pt_BR"); empty when
    // the texts stay as written.
    const QString& Language() const { return language_; }
    // Whether Qt's own translation of that language was found too.
    bool QtTranslated() const { return qt_ != nullptr; }

    // The languages the user asks for: LANGUAGE, else LC_ALL, LC_MESSAGES
    // or LANG, as Qt reads them (QLocale::system().uiLanguages()).
    static QStringList UserLanguages();
    // Where the program in programFolder looks for its .qm files:
    // "translations" beside it (the build tree), then
    // share/sortiva/translations of the prefix it is installed under.
    static QStringList ProgramFolders(const QString& programFolder);
    // Where Qt keeps its own translations.
    static QString QtFolder();

private:
    QString language_;
    std::unique_ptr<QTranslator> app_;
    std::unique_ptr<QTranslator> qt_;
};
