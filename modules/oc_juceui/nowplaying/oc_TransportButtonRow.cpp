/*
 * Places the buttons from left to right by carrying an x along, which moves past record and jump
 * to live only while they are visible.
 */
#include "oc_juceui/nowplaying/oc_TransportButtonRow.h"

namespace oc
{

int TransportButtonRow::layOut(const Metrics& m) const
{
    const int size = m.buttonSize;
    const bool modeShown = recordMode.isVisible();
    // The mode arrow widens the record button's place and the stop button's gaps.
    const int stopGap = m.gap + (modeShown ? 8 : 0);
    int x = m.x;
    if (record.isVisible())
    {
        record.setBounds(x, m.buttonTop, size, size);
        if (modeShown)
            recordMode.setBounds(record.getRight() + 4, m.buttonTop, 12, size);
        // The 16 is the arrow's offset of 4 plus its width of 12: with x 0, size 24 and gap 10,
        // the arrow ends at 40 and previous starts at 50.
        x += size + m.gap + (modeShown ? 16 : 0);
    }
    previous.setBounds(x, m.buttonTop, size, size);
    playPause.setBounds(previous.getX() + size + m.gap, m.playTop, m.playSize, m.playSize);
    next.setBounds(playPause.getX() + m.playSize + m.gap, m.buttonTop, size, size);
    stop.setBounds(next.getX() + size + stopGap, m.buttonTop, size, size);
    x = stop.getX() + size + stopGap;
    if (jumpToLive.isVisible())
    {
        jumpToLive.setBounds(x, m.buttonTop, size, size);
        x += size + m.gap;
    }
    return x;
}

} // namespace oc
