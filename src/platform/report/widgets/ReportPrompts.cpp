/*
 * Keeps one process-wide pointer to the prompts object and stops the program when it is used
 * before installation.
 */
#include "ReportPrompts.h"

#include <QtGlobal>

namespace {
ReportPrompts* installed = nullptr;
}

ReportPrompts& ReportPrompts::current() {
    if (!installed)
        qFatal("A report widget asked before its prompts were installed.");
    return *installed;
}

void ReportPrompts::install(ReportPrompts* prompts) {
    installed = prompts;
}
