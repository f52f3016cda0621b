#pragma once
// Lines from the production side: the material breakdown of an evaluated plan becomes issues,
// a plan's products (and the consumption import) become documents through the same collection
// of =rm04.wrk into =rm09.wrk: summed per warehouse, cost centre, job, outside document,
// movement kind and item, each line taking the movement kind its item asks for.

// =rm04.wrk to =rm09.wrk; mode is ignored. In the receipt import's mode (SKPRIDF) every line is
// a receipt of kind 100; for a plan's receipts (SKPRIRO) the user gives the header text and the
// receipt kind. Sets SKROZP for a breakdown (neither mode). False, after its message, when
// nothing may be generated (the items not copied, Esc at the receipt parameters, a sort
// error): =rm09.wrk is then deleted and no key is set.
bool CollectProductionReceiptLines(int mode);

// The issues of a plan evaluation: the breakdown collected, the issue generator and the report
// RM19; "Nulový rozpis -> nelze vytvořit výdejky" when it comes to nothing. False when the user
// left the issues' parameters: nothing was generated, and the evaluation's chain stops.
bool CreateIssuesFromPlanEvaluation();
