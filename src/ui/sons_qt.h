#pragma once

// The program's real sound service: the click (click.mp3, volume 0.28),
// success (success.mp3, 0.35) and error (error.mp3, 0.35) sounds of the
// assets folder. Interface thread only.
namespace ourivel {

// Installs the service (replacing the silent one) and starts reading the
// sound files on a background thread; each sound is playable once its file
// has been read and its player made on the interface thread. A missing file,
// no sound device or no multimedia backend means silence, never a failure;
// playing a sound that is not loaded yet does nothing. Call once, after the
// QApplication exists.
void instalar_sons_do_programa();

// Stops and deletes the players (with their outputs and buffers) after
// waiting for the loading thread, and puts the silent service back. The
// program calls it before its application object goes; installing again
// afterwards is allowed. Harmless when nothing is installed.
void encerrar_sons_do_programa();

// How many of the three sounds of the installed service are ready to play
// (0 while loading, when the files are missing, or when another service is
// installed).
int sons_do_programa_prontos();

}  // namespace ourivel
