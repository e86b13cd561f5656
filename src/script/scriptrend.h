// scriptrend.h -- SCRIPTREND: many pictures from one command. The script words `every` (each
// shot whose name matches a pattern) and `turntable` (frames around the view's target), and the
// command line's render loop (shell/cmdrender), build their pictures' job records here
// (outputs/picjob), so that a picture made one way is the one the others give.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "outputs/picjob.h"

namespace facet {

// One shot of the scene, by name.
struct ShotInfo {
    std::string name;                 // shot name, upper case
    std::string camera;               // its camera's name
    std::vector<std::string> lights;  // its lights' names, in the shot's order
};

// One picture to make.
struct SrPicture {
    std::string shot;                 // the shot to take; empty: the default view
    int frame = 0;                    // turntable frame 1..frames; 0: the shot's own camera
    int frames = 0;                   // frames of the turntable
    std::string out;                  // the output name
};

// The scene's shots
int16_t srshots(std::vector<ShotInfo> &out);    // in the shot list's order; 0 after a message
                                                // when the scene work file cannot be read
int srmatch(const char *pattern, const char *name);  // * and ? wildcards, any case; 1 matches

// Names and cameras
std::string srname(const std::string &base, const std::string &shot, int frame, int frames);
                                  // BASE-SHOT, BASE-SHOT-001 (at least 3 digits), BASE-001

// Pictures
int16_t srjob(const SrPicture &p, int16_t mode, PicJob &job);  // takes p's shot and fills job
                                  // with the settings in force, p's frame camera and name; 0
                                  // after a message

// Script words
int16_t srevery(const char *arg);      // every [quick|full] [PATTERN [BASE]]: each matching
                                       // shot, named BASE-SHOT (BASE: the drawing's name)
int16_t srturntable(const char *arg);  // turntable N [quick|full] [NAME]: N frames of the view

}
