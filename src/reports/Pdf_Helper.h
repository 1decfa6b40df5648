#pragma once

#include <QString>

// One PDF document built page by page from picture files: each page exactly the picture's size,
// one pixel per point, the picture passed through JPEG at quality 100. One document at a time:
// funcPdfStart, any number of funcPdfAddPage, procPdfClose.

// Creates the PDF file, replacing an existing one, with the picture as its first page. False,
// touching no file, when the picture cannot be read; a file that cannot be created throws
// std::runtime_error naming it. False, with no document open afterwards, when a page fails.
bool funcPdfStart(const QString& pictureFile, const QString& pdfFile);
// Appends the picture as the next page. False when it cannot be read (no page added) or when no
// document is open; a page that fails closes the document.
bool funcPdfAddPage(const QString& pictureFile);
// Completes the document and closes its file; does nothing without an open document.
void procPdfClose();
