// Terminal text conversion through the program's one Windows-1252 codec.
#include "tools/terminaltext.h"

#include <QStringDecoder>

#include "platform/cp1252.h"

namespace tools {

std::string ToTerminal(std::string_view cp1252) {
    return platform::FromCp1252(cp1252).toUtf8().toStdString();
}

std::string FromTerminal(std::string_view typed) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(typed.data(), typed.size()));
    if (decoder.hasError())
        return std::string(typed);
    return platform::ToCp1252(text);
}

}  // namespace tools
