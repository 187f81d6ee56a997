#include "oc_data/general/oc_Radio.h"

namespace oc
{

// Runs with the global "recorder" that the recorder binds before it evaluates a station's script.
const std::string Radio::m_recorderScriptingPluginFallback = R"js(var tracer = require('tracer');

function quoted(text) {
    return '"' + text + '"';
}

recorder.on('Metadata').subscribe(function () {
    var prefix = 'recorder.onMetadata: ';
    var feed = quoted(recorder.getFeedName());
    tracer.info(prefix + feed + '. ' + quoted(recorder.getMetadata()));

    var artist = recorder.getMetadataArtist();
    var sanitizedArtist = recorder.getSanitizedArtistTitleString(artist);
    if (sanitizedArtist !== artist) {
        tracer.info(prefix + feed + '. Changing artist from ' + quoted(artist) + ' to ' + quoted(sanitizedArtist));
        recorder.setMetadataArtist(sanitizedArtist);
    }

    var title = recorder.getMetadataTitle();
    var sanitizedTitle = recorder.getSanitizedArtistTitleString(title);
    if (sanitizedTitle !== title) {
        tracer.info(prefix + feed + '. Changing title from ' + quoted(title) + ' to ' + quoted(sanitizedTitle));
        recorder.setMetadataTitle(sanitizedTitle);
    }
});

recorder.on('NewTrack').subscribe(function () {
    tracer.info('recorder.onNewTrack: ' + quoted(recorder.getFeedName()) + '. Recording ' +
                quoted(recorder.getCurrentTrackArtist()) + ' - ' + quoted(recorder.getCurrentTrackTitle()));
});
)js";

} // namespace oc
