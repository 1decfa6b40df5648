#pragma once

#include <QString>
#include <QStringList>

// The pictures of the handbook that handbook_shots makes, in the folder "bilder" of the staged
// handbook; the handbook test checks that the pages name no other.
inline QString handbookPictureFolder() {
    return QStringLiteral("Handbuch/bilder");
}

inline QStringList handbookPictures() {
    return {QStringLiteral("hauptfenster.png"), QStringLiteral("veranstaltung.png"),
            QStringLiteral("teilnehmer.png"),   QStringLiteral("gruppe.png"),
            QStringLiteral("nummern.png"),      QStringLiteral("wertungen.png"),
            QStringLiteral("rittern.png"),      QStringLiteral("bewertungslisten.png"),
            QStringLiteral("ergebnisliste.png")};
}
