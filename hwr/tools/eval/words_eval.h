// The words mode of khwr_eval.
#ifndef HWR_TOOLS_EVAL_WORDS_EVAL_H
#define HWR_TOOLS_EVAL_WORDS_EVAL_H

int WordsMain(int argc, char **argv);

#endif
