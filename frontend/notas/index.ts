// What other sections may use of the grades section.
export { scenarioStatus, wholePercentText, type ScenarioStatus } from './scenario-status';
