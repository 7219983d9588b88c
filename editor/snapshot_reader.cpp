#include "editor/snapshot_reader.h"

#include "editor/plugin_access.h"
#include "editor/stopped_stream.h"
#include "graphics/steady_clock.h"

namespace halcyra {

SnapshotReader PublishedSnapshotReader(const SnapshotBlock& block) {
  return [&block, watch = PublicationWatch()](DisplaySnapshot& display, MeterSnapshot& meters) mutable {
    // Taken before the read, so that a publication that lands during it counts at the next frame.
    const uint32_t publication = block.Sequence();
    const bool whole = TryReadSnapshots(block, display, meters);
    if (watch.Stopped(publication, display.sampleRate, plugfw::gfx::SteadyClockNanoseconds()))
      ClearSignalReadings(display, meters);
    return whole;
  };
}

SnapshotReader EngineSnapshotReader(plugfw::gfx::IGfxEditorDelegate* plugin) {
  if (plugin == nullptr) return [](DisplaySnapshot&, MeterSnapshot&) { return false; };
  return PublishedSnapshotReader(PluginOf(*plugin).Engine().PublishedSnapshots());
}

}  // namespace halcyra
