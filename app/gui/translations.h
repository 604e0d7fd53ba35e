// Texts the program does not write itself, in the chosen language: Qt's own (the buttons of
// message boxes, the file dialogs, the system's reasons a program could not start) from the
// catalogues the desktop installs, and the few messages of the tool runner through the
// string table. Without a catalogue for the language the texts stay English, quietly.
#pragma once

#include <QString>
#include <memory>

class QTranslator;

namespace scorch {

class StringTable;

class Translations final {
 public:
  explicit Translations(const StringTable& texts);
  ~Translations();
  Translations(const Translations&) = delete;
  Translations& operator=(const Translations&) = delete;

  // Installs the catalogues of the language a language file is named after ("German");
  // the ones installed before are removed first. True when Qt's own catalogue was found.
  bool use(const QString& languageName);

  // The locale code of a language named in English ("German" gives "de"); empty when Qt
  // knows no such language.
  static QString localeCodeOf(const QString& languageName);

 private:
  const StringTable& texts_;
  std::unique_ptr<QTranslator> qtTexts_;
  std::unique_ptr<QTranslator> ownTexts_;
};

}  // namespace scorch
