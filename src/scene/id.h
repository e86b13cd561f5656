// id.h -- being written by the `settings` helper (file picker, settings commands); the scene helper leaves this file alone.
#pragma once
