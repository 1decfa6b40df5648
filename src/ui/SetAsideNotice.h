#pragma once

class ProgramFolder;
class QWidget;

// Tells the user which shipped templates came newer than the user's own changed copy, and where
// the newer versions wait. Silent when there are none.
void showSetAsideNotice(QWidget* parent, const ProgramFolder& folder);
