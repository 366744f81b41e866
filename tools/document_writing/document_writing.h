#pragma once

// Writes a document as the player reads it, through the classes' own save operations: an entry
// for each file of the list (a folder, or an importable and what it saves), the scene, the
// music's name "music.mp3" and the OpenGL device.

class ChunkWriterC;
class FileListC;
class SceneC;

namespace document_writing {

// Writes the document's chunks into a writer opened with the document magic; the caller
// closes it, and the close answers whether every write went through. Stored references are
// file-list indices, so every handle's host value becomes its index first.
void write_document(ChunkWriterC& writer, SceneC& scene, FileListC& files);

}  // namespace document_writing
