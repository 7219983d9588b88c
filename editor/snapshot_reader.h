#pragma once
// How the measurement controls take the engine's records: both at once and in place, so that a
// read that loses all its attempts to the audio thread leaves the previous frame's records
// standing instead of flickering to the idle ones; and once the publications stop moving (no
// block processed), with the readings of no signal in place of the last ones. UI thread.

#include <functional>

#include "effect/snapshots.h"

namespace plugfw::gfx {
class IGfxEditorDelegate;
}

namespace halcyra {

// UI thread: true when both records now hold one whole publication (its signal readings cleared
// when the publications have stopped); false leaves them as they were, apart from that clearing.
using SnapshotReader = std::function<bool(DisplaySnapshot& display, MeterSnapshot& meters)>;

// UI thread: the reader of a published block, judging its stops by the steady clock. The block
// must outlive the reader.
SnapshotReader PublishedSnapshotReader(const SnapshotBlock& block);

// UI thread: the reader of the plug-in's engine; for a null plug-in, one that never reads.
SnapshotReader EngineSnapshotReader(plugfw::gfx::IGfxEditorDelegate* plugin);

}  // namespace halcyra
