#pragma once

class Tdm;

// The clubs registered for an event.
void removeClubFromEvent(Tdm& dm, int clubId, int eventId);
