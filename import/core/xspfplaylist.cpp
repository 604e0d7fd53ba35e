#include "import/core/xspfplaylist.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include "import/model/playlists.h"
#include "platform/model/paths.h"

namespace scorch {

XspfReading readXspf(std::string_view bytes, std::string_view playlistPath) {
  XspfReading reading;
  QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // Entities of a document type could make a small file expand without end: none are taken.
  xml.setNamespaceProcessing(true);
  bool inTrack = false;
  bool haveLocation = false;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::DTD) {
      xml.raiseError(QStringLiteral("a document type declaration is not allowed in a playlist"));
      break;
    }
    if (token == QXmlStreamReader::StartElement) {
      const QStringView name = xml.name();
      if (name == QLatin1String("track")) {
        inTrack = true;
        haveLocation = false;
      } else if (inTrack && !haveLocation && name == QLatin1String("location")) {
        const std::string location = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed().toStdString();
        haveLocation = true;
        // A location is a URI: a relative one is percent-escaped like any other.
        if (!location.empty())
          reading.paths.push_back(playlistEntryPath(
              uriKind(location) == UriKind::Path ? percentDecoded(location) : location, playlistPath));
      }
    } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("track")) {
      inTrack = false;
    }
  }
  if (xml.hasError()) {
    reading.paths.clear();
    reading.error = "line " + std::to_string(xml.lineNumber()) + ": " + xml.errorString().toStdString();
  }
  return reading;
}

}  // namespace scorch
