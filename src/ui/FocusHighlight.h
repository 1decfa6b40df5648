#pragma once

// Rings the control that has the keyboard focus, in whichever window it is, so that the focus
// can be followed with Tab in every theme.
class FocusHighlight {
  public:
    // Once for the program; later calls do nothing.
    static void install();
};
