#pragma once
// Compiler messages in the platform's form, one a line:
// "file(line,column): error: text", the column where the front end gives
// one, lines numbered as the source's #line directives number them.

#include <string>

namespace hlsl {

// Rewrites the front end's log ("ERROR: file:3: 'x' : undeclared
// identifier") into one message per line; summary lines are dropped.
std::string formatLog(const std::string& log, const std::string& fileName);

// One error message (line 0: none), with its line end.
std::string errorLine(const std::string& fileName, long line, const std::string& text);

// The front end reports a refused include as a file it could not process,
// at the #include line; this puts the reason into that message (or, when
// there is none, in front of the others).
std::string explainRefusedInclude(const std::string& messages, const std::string& fileName, const std::string& header,
                                  const std::string& reason);

}  // namespace hlsl
