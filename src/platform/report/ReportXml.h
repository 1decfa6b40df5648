#pragma once

#include <QByteArray>
#include <memory>

class ReportTemplate;

// Our template file: XML, one tag per element, the element's properties as attributes (those
// that differ from their defaults), multi-line ones such as SQL as child elements.
class ReportXml {
  public:
    // Throws ReportError on malformed or unknown content.
    static std::unique_ptr<ReportTemplate> read(const QByteArray& xml);
    static QByteArray write(const ReportTemplate& report);
};
