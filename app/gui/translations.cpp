#include "app/gui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <array>
#include <utility>

#include "texts/model/stringtable.h"

namespace scorch {

namespace {

// The tool runner's messages (written with tr()) and the string table's texts for them.
struct RunnerText {
  const char* source;
  TextId id;
};
constexpr std::array<RunnerText, 3> kRunnerTexts = {{
    {"Cannot start %1: %2 is still running.", TextId::ToolStillRunning},
    {"Cannot start a tool: the command line names no program.", TextId::NoProgramNamed},
    {"Cannot start %1: %2", TextId::CannotStartTool},
}};

// Serves the runner's messages from the string table, so they follow the language file.
class StringTableTranslator final : public QTranslator {
 public:
  explicit StringTableTranslator(const StringTable& texts) : texts_(texts) {}

  bool isEmpty() const override { return false; }

  QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                    int /*n*/) const override {
    if (!context || !sourceText || qstrcmp(context, "scorch::ToolRunner") != 0) return {};
    for (const RunnerText& t : kRunnerTexts)
      if (qstrcmp(sourceText, t.source) == 0) return QString::fromStdString(texts_.text(t.id));
    return {};
  }

 private:
  const StringTable& texts_;
};

}  // namespace

Translations::Translations(const StringTable& texts) : texts_(texts) {
  ownTexts_ = std::make_unique<StringTableTranslator>(texts_);
  QCoreApplication::installTranslator(ownTexts_.get());
}

Translations::~Translations() {
  if (qtTexts_) QCoreApplication::removeTranslator(qtTexts_.get());
  QCoreApplication::removeTranslator(ownTexts_.get());
}

QString Translations::localeCodeOf(const QString& languageName) {
  for (int l = QLocale::AnyLanguage + 1; l <= QLocale::LastLanguage; ++l) {
    const auto language = static_cast<QLocale::Language>(l);
    if (QLocale::languageToString(language).compare(languageName, Qt::CaseInsensitive) != 0) continue;
    const QString code = QLocale::languageToCode(language);
    return code;
  }
  return {};
}

bool Translations::use(const QString& languageName) {
  if (qtTexts_) {
    QCoreApplication::removeTranslator(qtTexts_.get());
    qtTexts_.reset();
  }
  const QString code = localeCodeOf(languageName);
  if (code.isEmpty() || code == QLatin1String("en")) return false;
  auto translator = std::make_unique<QTranslator>();
  // "qt_de" takes in "qtbase_de" and the other modules' catalogues.
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translator->load(QStringLiteral("qt_") + code, folder) &&
      !translator->load(QStringLiteral("qtbase_") + code, folder))
    return false;  // not installed: Qt's texts stay English
  QCoreApplication::installTranslator(translator.get());
  qtTexts_ = std::move(translator);
  return true;
}

}  // namespace scorch
